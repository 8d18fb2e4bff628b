#ifndef ProcessImport_h
#define ProcessImport_h

#include <QString>

#include <fstream>
#include <memory>
#include <utility>
#include <vector>

#include "ByteOrder.h"
#include "IException.h"
#include "PixelType.h"
#include "Process.h"
#include "RawPixelConverter.h"

namespace Tavi {
  class Buffer;
  class CubeAttributeOutput;

  /**
   * The driver that turns a raw binary raster into a cube, or into a stream
   * of converted lines handed to a program's function. The caller describes
   * the file completely: its dimensions, the stored pixel type and byte
   * order, the band layout, the byte areas around the pixels to skip or keep
   * (file header and trailer, band headers and trailers, line prefixes and
   * suffixes), the base and multiplier that make physical values of stored
   * ones, and the ranges of stored values that stand for special pixels.
   * The FITS and VICAR importers derive from it: they translate their labels
   * into these settings and leave the reading to it.
   *
   * The readers hold one line in memory (for band-interleaved-by-pixel files
   * one line of all bands) and read the file forward, so files of any length
   * import in the memory of a line.
   */
  class ProcessImport : public Process {
    public:
      //! The layouts of the pixel data; the numbers are shared with other subsystems.
      enum Interleave : int {
        InterleaveUndefined = 0,
        JP2 = 1,
        BSQ = 2,
        BIL = 3,
        BIP = 4
      };

      //! The VAX F-floating patterns that stand for special pixels.
      enum VAXSpecialPixel {
        VaxValidMinimum = 0,
        VaxNull,
        VaxLrs,
        VaxLis,
        VaxHis,
        VaxHrs
      };

      ProcessImport();
      ~ProcessImport() override;

      using Process::SetOutputCube;
      using Process::StartProcess;

      void SetInputFile(const QString &file);
      QString InputFile();

      void SetDimensions(int ns, int nl, int nb);
      int Samples() const;
      int Lines() const;
      int Bands() const;

      void SetPixelType(PixelType type);
      void SetSuffixPixelType(PixelType type);
      void SetByteOrder(ByteOrder order);
      void SetOrganization(Interleave organization);
      Interleave Organization() const;
      void SetVAXConvert(bool vaxConvert);

      //! Stores the product of the four factors as bytes between the file header and the data.
      void SetSuffixOffset(int samples, int lines, int coreBands, int itemBytes);

      void SetFileHeaderBytes(int bytes);
      void SetFileTrailerBytes(int bytes);
      void SetDataHeaderBytes(int bytes);
      void SetDataTrailerBytes(int bytes);
      void SetDataPrefixBytes(int bytes);
      void SetDataSuffixBytes(int bytes);
      int FileHeaderBytes() const;
      int FileTrailerBytes() const;
      int DataHeaderBytes() const;
      int DataTrailerBytes() const;
      int DataPrefixBytes() const;
      int DataSuffixBytes() const;

      // Requests to keep an area's bytes while the file is read; the count comes first.
      void SaveFileHeader();
      void SaveFileTrailer();
      void SaveDataHeader();
      void SaveDataTrailer();
      void SaveDataPrefix();
      void SaveDataSuffix();

      // The kept areas, valid after StartProcess; the importer keeps the bytes.
      char *FileHeader();
      char *FileTrailer();
      //! One array per band.
      std::vector<char *> DataHeader();
      std::vector<char *> DataTrailer();
      //! One list per band (BSQ) or per line and band (BIL, BIP), one array per line in it.
      std::vector<std::vector<char *>> DataPrefix();
      std::vector<std::vector<char *>> DataSuffix();

      void SetBase(double base);
      void SetBase(const std::vector<double> &base);
      void SetMultiplier(double multiplier);
      void SetMultiplier(const std::vector<double> &multiplier);

      // Ranges of stored values (before base and multiplier) that become special
      // pixels, both ends included. The pair (largest double, its negative) clears one.
      void SetSpecialValues(double null, double lrs, double lis, double hrs, double his);
      void SetNull(double null_min, double null_max);
      void SetLRS(double lrs_min, double lrs_max);
      void SetLIS(double lis_min, double lis_max);
      void SetHRS(double hrs_min, double hrs_max);
      void SetHIS(double his_min, double his_max);

      //! The special pixel a stored value stands for, or the value itself.
      double TestPixel(double pixel) const;

      //! The output cube named by a program parameter, typed and ranged for the stored values.
      Cube *SetOutputCube(const QString &parameter) override;
      Cube *SetOutputCube(const QString &fileName, CubeAttributeOutput &att);

      //! Reads the whole file into the first output cube.
      virtual void StartProcess();
      //! Reads the whole file and hands every converted line to the function; no cube is written.
      virtual void StartProcess(void funct(Buffer &in));

      //! The value of four stored VAX F-floating bytes; rearranges them in place.
      double VAXConversion(void *ibuf);
      //! Whether four stored bytes are the VAX pattern of the kind.
      bool IsVAXSpecial(unsigned int *vax, VAXSpecialPixel pix);

    protected:
      //! The cubes' files and the file this importer reads.
      QStringList inputFileNames() const override;

      void ProcessBsq(void funct(Buffer &out) = nullptr);
      void ProcessBil(void funct(Buffer &out) = nullptr);
      void ProcessBip(void funct(Buffer &out) = nullptr);
      void ProcessJp2(void funct(Buffer &out) = nullptr);

      void CheckPixelRange(const QString &pixelName, double min, double max);

      //! Refuses, with an I/O error, a description that needs more bytes than the input file holds.
      void checkInputExtent() const;
      qint64 describedDataEnd(qint64 length) const;
      void refuseUncountableTrailer(qint64 length) const;

      /**
       * The product of two counts of at least 0 read from a file, or cap + 1
       * when it would pass the cap (the file's length), so that no count a
       * damaged file gives can overflow before it is compared with the file.
       */
      static qint64 cappedProduct(qint64 a, qint64 b, qint64 cap);

    private:
      using Record = std::unique_ptr<char[]>;
      using RecordList = std::vector<Record>;
      using Range = std::pair<double, double>;
      class LineDelivery;

      void readInput(void funct(Buffer &in));
      void setRange(Range &range, const QString &name, double min, double max);
      std::vector<RawPixelConverter::Range> activeRanges() const;
      RawPixelConverter makeConverter() const;
      double bandBase(int band) const;
      double bandMultiplier(int band) const;
      void checkBandScaling() const;
      void checkReadablePixelType() const;
      void checkOutputCubeShape(void funct(Buffer &)) const;
      void checkLayoutAreas(const QString &layout) const;
      int bandLineSteps() const;
      void checkJp2Dimensions(int samples, int lines, int bands, int pixelBytes) const;

      std::ifstream openRawFile(void funct(Buffer &), int bands, std::vector<char> &raw);
      std::ifstream openInput();
      static qint64 bytesLeft(std::ifstream &file);
      IException readFailure(qint64 position, qint64 bytes) const;
      void readFileHeader(std::ifstream &file);
      void readFileTrailer(std::ifstream &file);
      //! Reads an area into a new record of the list when keep, else skips it.
      void passArea(std::ifstream &file, int bytes, bool keep, RecordList *into);
      void readBytes(std::ifstream &file, char *into, qint64 bytes);
      void checkStream(const std::ifstream &file, qint64 position, qint64 bytes);
      Record newRecord(std::ifstream &file, qint64 bytes);
      static std::vector<char *> pointers(const RecordList &records);
      static std::vector<std::vector<char *>> pointers(const std::vector<RecordList> &lists);

      QString p_inFile;
      PixelType p_pixelType;
      PixelType p_suffixPixelType;
      int p_ns;
      int p_nl;
      int p_nb;
      ByteOrder p_byteOrder;
      int p_suffixOffset;
      int p_fileHeaderBytes;
      int p_fileTrailerBytes;
      int p_dataHeaderBytes;
      int p_dataTrailerBytes;
      int p_dataPreBytes;
      int p_dataPostBytes;
      bool p_saveFileHeader;
      bool p_saveDataHeader;
      bool p_saveDataTrailer;
      bool p_saveDataPre;
      bool p_saveDataPost;
      bool p_saveFileTrailer;
      Record p_fileHeader;
      RecordList p_dataHeader;
      RecordList p_dataTrailer;
      std::vector<RecordList> p_dataPre;
      std::vector<RecordList> p_dataPost;
      Record p_fileTrailer;
      bool p_vax_convert;
      Interleave p_organization;
      std::vector<double> p_base;
      std::vector<double> p_mult;
      Range p_null;
      Range p_hrs;
      Range p_his;
      Range p_lrs;
      Range p_lis;
  };
}

#endif
