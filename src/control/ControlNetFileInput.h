#ifndef ControlNetFileInput_h
#define ControlNetFileInput_h

#include <memory>

#include <QString>

namespace google {
  namespace protobuf {
    namespace io {
      class CodedInputStream;
      class FileInputStream;
    }
  }
}

namespace Tavi {
  /**
   * A binary control network file opened for its messages: its size, the
   * test that a stretch named by its label lies inside it, and coded
   * inputs placed at an offset under the readers' total-bytes limit. The
   * sizes of a file come from the file itself, so the readers test every
   * one here before they parse or allocate anything by it.
   *
   * The object owns the file descriptor and at most one coded input (with
   * the stream under it); making a new input discards the previous one,
   * whose references are then dangling. The network reader reads the label
   * through the same descriptor, so that label and messages come from one
   * file even when another is renamed over the name meanwhile. One thread
   * at a time.
   */
  class ControlNetFileInput {
    public:
      //! Beyond this many bytes a coded input reads nothing more.
      static const int TotalBytesLimit = 512 * 1024 * 1024;

      /**
       * Opens the file by its expanded path; isOpen() tells whether that
       * worked, which it does for a regular file only (a FIFO is not waited
       * on).
       */
      explicit ControlNetFileInput(const QString &path);
      ~ControlNetFileInput();

      ControlNetFileInput(const ControlNetFileInput &) = delete;
      ControlNetFileInput &operator=(const ControlNetFileInput &) = delete;

      bool isOpen() const;
      long long size() const;
      //! The open file's descriptor, -1 when it is not open.
      int descriptor() const;

      //! Whether start and bytes are not negative, bytes fits an int and the stretch ends in the file.
      bool holds(long long start, long long bytes) const;

      //! A new coded input reading from the offset on, under TotalBytesLimit.
      google::protobuf::io::CodedInputStream &inputAt(long long offset);

    private:
      void discardInput();

      int m_descriptor;
      long long m_size;
      std::unique_ptr<google::protobuf::io::FileInputStream> m_stream;
      std::unique_ptr<google::protobuf::io::CodedInputStream> m_input;
  };
}

#endif
