/*
 * Chooses the reader class for an ephemeris segment from its data type and hands it to the caller,
 * who uses it through the common interface.
 */
#include "SpkSegment.h"

#include "ChebyshevSegment.h"
#include "DafFile.h"
#include "DifferenceLineSegment.h"
#include "InterpolatedStateSegment.h"
#include "ToolkitError.h"

namespace TaviNaif {

SpkSegment::~SpkSegment() = default;

// The caller owns the reader. The type is passed on because one class serves several types, and an
// unsupported type throws, so the result is never null.
std::unique_ptr<SpkSegment> SpkSegment::open(DafFile &file, int type, int begin, int end, const std::string &name) {
  switch (type) {
    case 1:
    case 21:
      return std::make_unique<DifferenceLineSegment>(file, type, begin, end, name);
    case 2:
    case 3:
      return std::make_unique<ChebyshevSegment>(file, type, begin, end, name);
    case 8:
    case 9:
    case 12:
    case 13:
      return std::make_unique<InterpolatedStateSegment>(file, type, begin, end, name);
    default:
      throw ToolkitError("SPICE(SPKTYPENOTSUPP)", "The segment [" + name + "] of the SPK file [" + file.path() +
                                                      "] holds data of type " + std::to_string(type) +
                                                      ", which this layer does not read.");
  }
}

}
