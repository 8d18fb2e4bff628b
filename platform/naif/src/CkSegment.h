#ifndef CkSegment_h
#define CkSegment_h

#include <memory>
#include <string>
#include <vector>

#include "Matrix3.h"

namespace TaviNaif {

class DafFile;

// The reader of one pointing segment: the C-matrix (base frame ->
// instrument frame) and the angular velocity of the instrument relative to
// the base, in base coordinates, at a time in encoded clock ticks. Readers
// keep the time tags of their segment once read.
class CkSegment {
 public:
  struct Pointing {
    Matrix3 cmatrix;
    double angularVelocity[3];
    // The time the pointing applies to: the request itself for continuous
    // data, else the time tag or interval end chosen within the tolerance.
    double clock;
  };

  virtual ~CkSegment();

  // False when the segment has no pointing within the tolerance of the time.
  virtual bool pointing(double ticks, double tolerance, Pointing &result) = 0;

  // The reader for a CK data type; an unknown type is a ToolkitError.
  static std::unique_ptr<CkSegment> open(DafFile &file, int type, bool angularVelocity, int begin, int end,
                                         const std::string &name);

 protected:
  // The index of the element nearest the value, the later one on a tie.
  static size_t nearest(const std::vector<double> &sorted, double value);
};

}

#endif
