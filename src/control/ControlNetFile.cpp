/*
 * Gives the abstract base the out-of-line destructor through which derived networks are deleted.
 */
#include "ControlNetFile.h"

namespace Tavi {
  ControlNetFile::~ControlNetFile() = default;
}
