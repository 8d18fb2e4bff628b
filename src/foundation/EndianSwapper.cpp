#include "EndianSwapper.h"

#include "IException.h"

namespace Tavi {
  // The host stores the least significant byte first, so only "MSB" data
  // have their bytes reversed.
  EndianSwapper::EndianSwapper(QString inputEndian) : m_swap(false), m_step(1), m_scratch() {
    if (inputEndian != "LSB" && inputEndian != "MSB") {
      throw IException(IException::ProgrammerError,
                       "Invalid parameter-InputEndian must be LSB or MSB", TAVI_FILEINFO);
    }
    m_swap = inputEndian == "MSB";
    m_step = m_swap ? -1 : 1;
  }

  EndianSwapper::~EndianSwapper() {
  }
}
