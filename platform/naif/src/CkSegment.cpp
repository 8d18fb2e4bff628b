/*
 * Chooses the reader for a pointing segment by its data type and gives the readers a shared search
 * for the nearest time tag. The caller owns the reader that open returns, while the file is handed
 * on by reference.
 */
#include "CkSegment.h"

#include <algorithm>

#include "ConstantRateSegment.h"
#include "DafFile.h"
#include "DiscretePointingSegment.h"
#include "InterpolatedPointingSegment.h"
#include "ToolkitError.h"

namespace TaviNaif {

CkSegment::~CkSegment() = default;

std::unique_ptr<CkSegment> CkSegment::open(DafFile &file, int type, bool angularVelocity, int begin, int end,
                                           const std::string &name) {
  switch (type) {
    case 1:
      // Types 1 and 3 are told whether angular velocity is present; type 2 takes no such flag.
      return std::make_unique<DiscretePointingSegment>(file, angularVelocity, begin, end, name);
    case 2:
      return std::make_unique<ConstantRateSegment>(file, begin, end, name);
    case 3:
      return std::make_unique<InterpolatedPointingSegment>(file, angularVelocity, begin, end, name);
    default:
      throw ToolkitError("SPICE(CKUNKNOWNDATATYPE)", "The segment [" + name + "] of the CK file [" + file.path() +
                                                         "] holds data of type " + std::to_string(type) +
                                                         ", which this layer does not read.");
  }
}

// The vector must be ascending and not empty: for an empty one the result is 0, which is no valid
// index.
size_t CkSegment::nearest(const std::vector<double> &sorted, double value) {
  auto after = std::lower_bound(sorted.begin(), sorted.end(), value);
  if (after == sorted.begin()) {
    return 0;
  }
  if (after == sorted.end()) {
    return sorted.size() - 1;
  }
  size_t high = static_cast<size_t>(after - sorted.begin());
  // The strict comparison sends a tie to the later element: for 15 in {10, 20}, 5 < 5 is false and
  // index 1 is returned.
  return value - sorted[high - 1] < sorted[high] - value ? high - 1 : high;
}

}
