#ifndef Cube_h
#define Cube_h

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "ByteOrder.h"
#include "PixelType.h"

class QFile;

namespace Tavi {
  class Blob;
  class Buffer;
  class Camera;
  class CubeAttributeOutput;
  class CubeCachingAlgorithm;
  class CubeIoHandler;
  class FileName;
  class Histogram;
  class Projection;
  class Pvl;
  class PvlGroup;
  class ReplacementFile;
  class Statistics;

  /**
   * The handle through which programs create, open, read, write and close a
   * cube file. It holds the cube's properties, owns its label, its file handles
   * and its chunked I/O handler, and turns buffer reads and writes into calls of
   * that handler under its own mutex.
   *
   * A cube lives on disk in one of three forms: attached (the label and the DN
   * data in one .cub file, the label padded with NUL bytes to its reserved
   * size), detached (a .lbl label whose ^Core names the .cub DN file) and
   * external (an .ecub label whose ^DnFile names another cube that holds the
   * DNs). A Cube object is reusable: it is configured while closed, then
   * created or opened; closing returns it to the defaults.
   *
   * A created cube is written into new files beside its names, which take
   * those names when it is closed whole: until then a cube of those names
   * stays whole, or no file has them, and a creation that fails, a cube
   * closed to be removed or a process that ends first (killed, or ended by
   * a signal, when the program removes the new files) leave them as they
   * were. A name in the label (^Core) is the final one. A detached cube's
   * data file, blob files and label take their names as one change
   * (ReplacementFileGroup), so that a label never stands over data or blobs
   * it does not describe; until then its blobs are read back from their new
   * files.
   */
  class Cube {
    public:
      //! Data layouts; the numbers are shared with other subsystems.
      enum Format {
        Bsq = 0,
        Tile = 1
      };

      Cube();
      Cube(const FileName &fileName, QString access = "r");
      virtual ~Cube();

      bool isOpen() const;
      bool isProjected() const;
      bool isReadOnly() const;
      bool isReadWrite() const;
      bool labelsAttached() const;
      bool storesDnData() const;

      void close(bool remove = false);
      void create(const QString &cfile);
      void create(const QString &cfile, const CubeAttributeOutput &att);
      void open(const QString &cfile, QString access = "r");
      //! The files create(cfile) would write with the settings made so far: the label first.
      QStringList filesCreatedBy(const QString &cfile) const;
      //! The files an open cube reads: its label file and, when apart, the file of its DNs.
      QStringList fileNames() const;
      void reopen(QString access = "r");

      void read(Blob &blob) const;
      void read(Buffer &rbuf) const;
      void write(Blob &blob);
      void write(Buffer &wbuf);

      void setBaseMultiplier(double base, double mult);
      void setMinMax(double min, double max);
      void setByteOrder(ByteOrder byteOrder);
      void setDimensions(int ns, int nl, int nb);
      void setFormat(Format format);
      void setLabelsAttached(bool attached);
      void setLabelSize(int labelBytes);
      void setPixelType(PixelType pixelType);
      void setVirtualBands(const QList<QString> &vbands);
      void setVirtualBands(const std::vector<QString> &vbands);

      int bandCount() const;
      double base() const;
      ByteOrder byteOrder() const;
      QString fileName() const;
      Format format() const;
      int labelSize(bool actual = false) const;
      int lineCount() const;
      double multiplier() const;
      PixelType pixelType() const;
      int physicalBand(const int &virtualBand) const;
      Pvl *label() const;
      int sampleCount() const;

      void addCachingAlgorithm(CubeCachingAlgorithm *algorithm);
      void clearIoCache();
      bool deleteBlob(QString blobType, QString blobName);
      void deleteGroup(const QString &group);
      PvlGroup &group(const QString &group) const;
      bool hasGroup(const QString &group) const;
      bool hasTable(const QString &name);
      void putGroup(const PvlGroup &group);

      //! Bytes of DN data the I/O handler holds in memory right now (0 when closed).
      qint64 cachedDataBytes() const;

      // Statistics of the pixel values; the caller owns the result.
      Statistics *statistics(const int &band = 1, QString msg = "Gathering statistics");
      Statistics *statistics(const int &band, const double &validMin, const double &validMax,
                             QString msg = "Gathering statistics");
      Histogram *histogram(const int &band = 1, QString msg = "Gathering histogram");
      Histogram *histogram(const int &band, const double &validMin, const double &validMax,
                           QString msg = "Gathering histogram");

      // Copies and external DN data.
      //! A copy under a new name, open read-write and owned by the caller.
      Cube *copy(FileName newFile, const CubeAttributeOutput &newFileAttributes);
      void setExternalDnData(FileName cubeFileWithDnData);
      void relocateDnData(FileName dnDataFile);
      FileName externalCubeFileName() const;

      // Geometry. The camera and map projection models register how they are
      // built from a cube; the cube keeps what they build until it is destroyed.
      using CameraMaker = std::function<std::shared_ptr<Camera>(Cube &)>;
      using ProjectionMaker = std::function<std::shared_ptr<Projection>(Pvl &)>;
      static void setCameraMaker(CameraMaker maker);
      static void setProjectionMaker(ProjectionMaker maker);
      Camera *camera();
      Projection *projection();

    private:
      Cube(const Cube &) = delete;
      Cube &operator=(const Cube &) = delete;

      void applyVirtualBandsToLabel();
      void cleanUp(bool remove);
      void discardPreparedFiles();
      void writeDetachedBlob(Blob &blob, const FileName &blobFileName);
      Pvl labelNamingNewBlobFiles() const;
      //! The new file beside a name that a created cube writes until it is closed.
      QString createdPath(const QString &name, std::unique_ptr<ReplacementFile> &replacement);
      void construct();
      QFile *dataFile() const;
      FileName realDataFileName() const;
      Pvl realDataFileLabel() const;
      void initialize();
      void initCoreFromLabel(const Pvl &label);
      void initLabelFromFile(FileName labelFileName, bool readWrite);
      void openCheck();
      void reformatOldTaviLabel(const QString &oldCube);
      void writeLabels();
      void makeIoHandler(bool alreadyOnDisk);
      //! The label's bytes as written into the file, its line feed included.
      QByteArray labelText() const;
      static QByteArray labelText(Pvl &label);
      Pvl storedLabel() const;
      void refuseExistingFile(const FileName &name) const;
      void createdFileNames(const QString &cfile, FileName &labelFile, FileName &dataFile) const;
      void copyLabelAndBlobsInto(Cube &target);
      void copyDnDataInto(Cube &target);

      std::unique_ptr<QFile> m_labelFile;  //!< Opened to read the label, then kept for the pixels
      std::unique_ptr<QFile> m_dataFile;
      //! A created cube writes new files beside its names, renamed to them at close.
      std::unique_ptr<ReplacementFile> m_labelReplacement;
      std::unique_ptr<ReplacementFile> m_dataReplacement;
      //! A created detached cube's blob files, by their final paths, renamed to them at close.
      std::map<QString, std::unique_ptr<ReplacementFile>> m_blobReplacements;
      std::unique_ptr<CubeIoHandler> m_ioHandler;
      ByteOrder m_byteOrder;
      Format m_format;
      PixelType m_pixelType;
      mutable std::mutex m_mutex;
      std::unique_ptr<FileName> m_labelFileName;
      std::unique_ptr<FileName> m_dataFileName;
      std::unique_ptr<FileName> m_tempCube;
      std::unique_ptr<FileName> m_formatTemplateFile;
      bool m_attached;
      bool m_storesDnData;
      //! A write of DN data failed since the cube was created or opened.
      bool m_writeFailed;
      std::unique_ptr<Pvl> m_label;
      int m_labelBytes;
      int m_samples;
      int m_lines;
      int m_bands;
      double m_base;
      double m_multiplier;
      std::unique_ptr<QList<int>> m_virtualBandList;
      //! The BandBin group as stored, while the label shows a virtual band selection.
      std::unique_ptr<PvlGroup> m_physicalBandBin;
      std::shared_ptr<Camera> m_camera;
      std::shared_ptr<Projection> m_projection;
  };
}

#endif
