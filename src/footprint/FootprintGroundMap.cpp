/*
 * Gives the footprint walk's geometry interface its empty virtual destructor.
 */
#include "FootprintGroundMap.h"

namespace Tavi {
  FootprintGroundMap::~FootprintGroundMap() {
  }
}
