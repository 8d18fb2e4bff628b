/*
 * Supplies the neutral resolution of mappers that don't override it; dividing by it changes
 * nothing.
 */
#include "WorldMapper.h"

namespace Tavi {
  double WorldMapper::Resolution() const {
    return 1.0;
  }
}
