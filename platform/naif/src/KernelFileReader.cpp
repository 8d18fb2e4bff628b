/*
 * Opens a kernel file for reading and hands out byte ranges of it, turning each failure into a
 * ToolkitError that names the file. The size is taken once at opening, and every read is checked
 * against it. The descriptor belongs to the reader and is closed with it.
 */
#include "KernelFileReader.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ToolkitError.h"

namespace TaviNaif {

const unsigned char FtpValidation[28] = {0x46, 0x54, 0x50, 0x53, 0x54, 0x52, 0x3a, 0x0d, 0x3a, 0x0a,
                                         0x3a, 0x0d, 0x0a, 0x3a, 0x0d, 0x00, 0x3a, 0x81, 0x3a, 0x10,
                                         0xce, 0x3a, 0x45, 0x4e, 0x44, 0x46, 0x54, 0x50};

// The number 1 has its nonzero byte first in memory on a little-endian machine and last on a
// big-endian one.
bool machineIsBigEndian() {
  const uint16_t probe = 1;
  unsigned char first = 0;
  std::memcpy(&first, &probe, 1);
  return first == 0;
}

std::string trimmedText(const unsigned char *bytes, size_t count) {
  std::string text(reinterpret_cast<const char *>(bytes), count);
  // The length 2 is needed because a plain C string would end at the NUL and leave only the blank
  // to strip. Blanks and NULs before the last other character stay.
  size_t end = text.find_last_not_of(std::string(" \0", 2));
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

KernelFileReader::KernelFileReader(const std::string &path, const std::string &openedAs,
                                   const std::string &usedAs)
    : m_path(path), m_usedAs(usedAs), m_descriptor(-1), m_size(0) {
  m_descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (m_descriptor < 0) {
    throw ToolkitError("SPICE(FILEOPENFAILED)", openedAs + " [" + path + "] cannot be opened for reading: " +
                                                    std::strerror(errno) + ".");
  }
  struct stat status;
  // If the size cannot be had it stays 0, and any read of one byte or more is then refused.
  if (fstat(m_descriptor, &status) == 0) {
    m_size = status.st_size;
  }
}

KernelFileReader::~KernelFileReader() {
  ::close(m_descriptor);
}

void KernelFileReader::refuse(const char *code, const std::string &why) const {
  throw ToolkitError(code, m_usedAs + " [" + m_path + "] cannot be used: " + why + ".");
}

void KernelFileReader::readBytes(int64_t offset, size_t count, unsigned char *bytes) const {
  // In a file of 100 bytes, 10 bytes from offset 90 are accepted and 11 are refused.
  if (offset < 0 || offset + static_cast<int64_t>(count) > m_size) {
    refuse("SPICE(FILEREADFAILED)", "bytes " + std::to_string(offset) + " to " +
                                        std::to_string(offset + static_cast<int64_t>(count)) +
                                        " lie past its end at " + std::to_string(m_size) + " (is it truncated?)");
  }
  size_t done = 0;
  while (done < count) {
    // pread may return fewer bytes than asked for, hence the loop; it leaves the file position
    // alone, so reads do not depend on each other.
    ssize_t got = ::pread(m_descriptor, bytes + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    // 0 means the file ended early, for instance because it shrank after opening; going on would
    // loop forever.
    if (got <= 0) {
      refuse("SPICE(FILEREADFAILED)", "reading at byte " + std::to_string(offset + done) + " failed");
    }
    done += static_cast<size_t>(got);
  }
}

}  // namespace TaviNaif
