#ifndef PointingData_h
#define PointingData_h

#include "CkSegment.h"

namespace TaviNaif {

class ToolkitState;

// Pointing from the loaded C-kernels: the last loaded file first, and in a
// file the last segment first; a segment is a candidate when it is for the
// instrument, covers the time within the tolerance and, if angular velocity
// is needed, has it. The first candidate with pointing there wins.
class PointingData {
 public:
  explicit PointingData(ToolkitState &state);

  // False when no loaded segment has pointing there (not an error).
  bool find(int instrument, double ticks, double tolerance, bool needAngularVelocity, CkSegment::Pointing &pointing,
            int &baseFrame);

 private:
  ToolkitState &m_state;
};

}

#endif
