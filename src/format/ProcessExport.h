#ifndef ProcessExport_h
#define ProcessExport_h

#include <fstream>
#include <memory>
#include <vector>

#include <QString>

#include "ByteOrder.h"
#include "PixelType.h"
#include "Process.h"
#include "Stretch.h"

namespace Tavi {
  class Buffer;
  class BufferManager;
  class Cube;
  class EndianSwapper;
  class PartialFile;

  /**
   * The driver that turns cubes into raw pixels of another type. Each input
   * cube is one channel (a grey image has one, an RGB image three). Every
   * channel is stretched from an input DN range onto the output type's range,
   * linearly or in two segments through a middle point, and the five special
   * pixels go to chosen output values. The first channel can then be written
   * to a binary stream in BSQ, BIL or BIP order and in either byte order, or
   * the stretched buffers handed to a caller's function. The PDS exporter
   * writes its labels around the same stream, and the image exporters pull
   * stretched lines per channel through GetBuffers.
   *
   * The Real output's default range is the whole range of a double, so that
   * an unstretched export keeps its DNs. A stretch onto that range is
   * computed without overflow, but it sends almost every DN beyond the
   * four-byte float: those below the middle of the input range are written
   * as its lowest value, those above as its highest, the middle as 0.
   * Programs that stretch a Real export therefore set an output range with
   * SetOutputRange after SetOutputType.
   *
   * Settings come first (storage order, output type, an output range,
   * special outputs, byte order, input cubes, then input ranges, which are
   * sized by the input cubes present); each start of processing builds the
   * stretches from the settings as they are then.
   */
  class ProcessExport : public Process {
    public:
      //! Any int may be handed in (and is refused when unknown), hence the fixed underlying type.
      enum StorageOrder : int {
        BSQ,
        BIL,
        BIP,
        JP2
      };

      ProcessExport();
      ~ProcessExport() override;

      using Process::StartProcess;

      //! Hands each stretched buffer of the first channel to the function.
      virtual void StartProcess(void funct(Buffer &in));
      //! Hands one stretched buffer per channel to the function at each step.
      virtual void StartProcess(void funct(std::vector<Buffer *> &in));
      //! Writes the first channel, stretched and converted, in the storage order.
      virtual void StartProcess(std::ofstream &fout);

      void SetStorageOrder(StorageOrder order) { p_format = order; }
      StorageOrder GetStorageOrder() const { return p_format; }

      //! Sets the type and its whole output range; a later SetOutputRange replaces the range.
      void SetOutputType(PixelType pixelIn);
      void SetOutputRange(double minimum, double maximum);
      void SetOutputEndian(ByteOrder byteOrderIn);

      void SetOutputNull(double value);
      void SetOutputLis(double value);
      void SetOutputLrs(double value);
      void SetOutputHis(double value);
      void SetOutputHrs(double value);

      // The outputs of the special pixels: the value set, else for Real output
      // the pixel's own four-byte special code, so that the file read back as a
      // cube keeps its special pixels (the lowest float is the code of Hrs),
      // else the low end of the output range for Null, Lis and Lrs and the
      // high end for His and Hrs. Valid DNs below and above the input range go
      // where Lrs and Hrs pixels go, except that for Real output they keep the
      // ends of the output range, as numbers and not as codes.
      double OutputNull() const;
      double OutputLis() const;
      double OutputLrs() const;
      double OutputHis() const;
      double OutputHrs() const;

      //! Every channel's range from the program's STRETCH parameter and its companions.
      void SetInputRange();
      /**
       * Every channel present; the form without a middle puts it halfway.
       * Three whole-number literals choose the one-channel form below (its
       * last argument an int), so a middle is passed as a double.
       */
      void SetInputRange(double minimum, double middle, double maximum);
      void SetInputRange(double minimum, double maximum);
      //! One channel; channels below it without a range get the same, those above lose theirs.
      void SetInputRange(double minimum, double middle, double maximum, int index);
      void SetInputRange(double minimum, double maximum, int index);
      bool HasInputRange() const;
      double GetInputMinimum(unsigned int n) const;
      double GetInputMaximum(unsigned int n) const;

      /**
       * Builds the stretches and returns a manager per channel for the
       * storage order, each on its first position; the caller advances them,
       * reads the channels' cubes and maps them with StretchBuffer.
       */
      std::vector<std::unique_ptr<BufferManager>> GetBuffers();
      //! Maps the values of a buffer read from a channel through that channel's stretch.
      void StretchBuffer(int channel, Buffer &buffer) const;

      //! Checks for input cubes, sets the progress steps and builds the stretches.
      void InitProcess();

      //! Writes the world file of the first input cube's projection; nothing without one.
      void CreateWorldFile(const QString &worldFile);
      /**
       * The world file of CreateWorldFile written under its temporary name,
       * for the caller to keep with its image (PartialFile::keepTogether);
       * null without a projection.
       */
      std::unique_ptr<PartialFile> WrittenWorldFile(const QString &worldFile);

      // Convert one stretched buffer to the output type and write it with one write.
      void taviOut8(Buffer &in, std::ofstream &fout);
      void taviOut16u(Buffer &in, std::ofstream &fout);
      void taviOut16s(Buffer &in, std::ofstream &fout);
      void taviOut32(Buffer &in, std::ofstream &fout);

      //! Raises the export's I/O error when the stream has failed a write.
      static void requireWritten(std::ostream &fout);

    protected:
      std::vector<std::unique_ptr<BufferManager>> GetBuffersBSQ();
      std::vector<std::unique_ptr<BufferManager>> GetBuffersBIL();
      std::vector<std::unique_ptr<BufferManager>> GetBuffersBIP();

      StorageOrder p_format;
      double p_outputMinimum;
      double p_outputMiddle;
      double p_outputMaximum;
      std::vector<double> p_inputMinimum;
      //! Null for a channel stretched in one segment.
      std::vector<double> p_inputMiddle;
      std::vector<double> p_inputMaximum;
      std::unique_ptr<EndianSwapper> p_endianSwap;
      ByteOrder p_endianType;
      PixelType p_pixelType;
      std::vector<Stretch> p_str;

      //! The output a caller chose for one special pixel, or none.
      struct SpecialOutput {
        double value = 0.0;
        bool set = false;

        void choose(double chosen) {
          value = chosen;
          set = true;
        }

        double valueOr(double fallback) const {
          return set ? value : fallback;
        }
      };

      SpecialOutput p_Null;
      SpecialOutput p_Lis;
      SpecialOutput p_Lrs;
      SpecialOutput p_His;
      SpecialOutput p_Hrs;

    private:
      void checkInputRange(double minimum, double middle, double maximum) const;
      void appendChannelFromParameters(Cube &cube);
      Stretch channelStretch(size_t channel) const;
      //! A manager over the first input cube for the stream and single-buffer forms.
      std::unique_ptr<BufferManager> firstChannelManager(bool jp2AsBil) const;
      void writeConverted(Buffer &buffer, std::ofstream &fout);
      template <typename Stored, typename Convert>
      void writeBuffer(const Buffer &buffer, std::ofstream &fout, Convert convert);

      /**
       * Per channel, whether its stretch's slope form could overflow (a
       * stretch onto the Real default range); such a channel is interpolated
       * by weights, so that no DN inside its range turns into an infinity.
       */
      std::vector<bool> p_mapByWeights;
      //! The converted pixels of one buffer, kept from buffer to buffer.
      std::vector<char> p_converted;
  };
}

#endif
