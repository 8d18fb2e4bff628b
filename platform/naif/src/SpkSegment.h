#ifndef SpkSegment_h
#define SpkSegment_h

#include <memory>
#include <string>

namespace TaviNaif {

class DafFile;

// The reader of one ephemeris segment's data: the state (km, km/s) of its
// body relative to its centre, in its frame, at a time of its coverage.
// Binary PCK type 2 segments share the Chebyshev layout of SPK type 2, so
// their readers give the three Euler angles and their rates the same way.
// Each reader keeps what it last read, so that requests close in time do
// not go back to the file.
class SpkSegment {
 public:
  virtual ~SpkSegment();

  virtual void state(double et, double result[6]) = 0;

  // The reader for an SPK data type; an unknown type is a ToolkitError.
  static std::unique_ptr<SpkSegment> open(DafFile &file, int type, int begin, int end, const std::string &name);
};

}

#endif
