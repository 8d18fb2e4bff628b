/*
 * Opens a regular file, notes its size once and lends out coded inputs placed at chosen offsets of
 * its single descriptor. Callers check isOpen, then holds for each stretch, and only then ask
 * inputAt, which ends the input before it.
 */
#include "ControlNetFileInput.h"

#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl.h>

namespace Tavi {
  namespace {
    //! Large blocks: a network file is read from start to end once.
    const int BlockBytes = 1 << 20;
  }


  ControlNetFileInput::ControlNetFileInput(const QString &path) : m_descriptor(-1), m_size(0) {
    m_descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat status;
    if (m_descriptor >= 0 && (::fstat(m_descriptor, &status) != 0 || !S_ISREG(status.st_mode))) {
      ::close(m_descriptor);
      // From here a file of another kind looks like one that could not be opened, with size 0.
      m_descriptor = -1;
    }
    if (m_descriptor >= 0) {
      m_size = status.st_size;
    }
  }


  ControlNetFileInput::~ControlNetFileInput() {
    discardInput();
    if (m_descriptor >= 0) {
      ::close(m_descriptor);
    }
  }


  bool ControlNetFileInput::isOpen() const {
    return m_descriptor >= 0;
  }


  long long ControlNetFileInput::size() const {
    return m_size;
  }


  int ControlNetFileInput::descriptor() const {
    return m_descriptor;
  }


  bool ControlNetFileInput::holds(long long start, long long bytes) const {
    // Compared by subtraction because start + bytes could overflow. In a file of 100 bytes, 10
    // bytes at 90 hold and 11 do not; none at 100 still hold.
    return start >= 0 && bytes >= 0 && bytes <= INT_MAX && start <= m_size &&
           bytes <= m_size - start;
  }


  // The coded input goes before the stream it reads: its destructor hands
  // the stream back what it buffered and did not use.
  void ControlNetFileInput::discardInput() {
    m_input.reset();
    m_stream.reset();
  }


  google::protobuf::io::CodedInputStream &ControlNetFileInput::inputAt(long long offset) {
    discardInput();
    ::lseek(m_descriptor, offset, SEEK_SET);
    // The stream does not close the descriptor when destroyed, so the next one can use it.
    m_stream.reset(new google::protobuf::io::FileInputStream(m_descriptor, BlockBytes));
    m_input.reset(new google::protobuf::io::CodedInputStream(m_stream.get()));
    m_input->SetTotalBytesLimit(TotalBytesLimit);
    return *m_input;
  }
}
