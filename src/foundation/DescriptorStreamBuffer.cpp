/*
 * Works out where a seek leads for buffers that share an open descriptor; seekpos hands absolute
 * positions to the virtual seekoff.
 */
#include "DescriptorStreamBuffer.h"

#include <sys/stat.h>

namespace Tavi {
  DescriptorStreamBuffer::DescriptorStreamBuffer(int descriptor) : m_descriptor(descriptor) {
  }


  DescriptorStreamBuffer::pos_type DescriptorStreamBuffer::seekpos(pos_type position,
                                                                   std::ios_base::openmode which) {
    return seekoff(off_type(position), std::ios_base::beg, which);
  }


  off_t DescriptorStreamBuffer::seekTarget(off_type offset, std::ios_base::seekdir way,
                                           off_t current) const {
    off_t base = 0;
    if (way == std::ios_base::cur) {
      base = current;
    }
    else if (way == std::ios_base::end) {
      // The size is asked for on each seek from the end, so growth of the file counts: at size
      // 100, offset -30 leads to 70 and -130 to -1.
      struct stat status;
      if (::fstat(m_descriptor, &status) != 0) {
        return -1;
      }
      base = status.st_size;
    }
    const off_t target = base + offset;
    return target < 0 ? -1 : target;
  }
}
