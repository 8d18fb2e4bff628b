#ifndef FixedOffsetFrame_h
#define FixedOffsetFrame_h

#include "Matrix3.h"

namespace TaviNaif {

class FrameCatalog;
class KernelPool;

// A fixed-offset (TK) frame as its TKFRAME_<frame>_ variables define it:
// the frame it is relative to and the constant M(TK frame -> relative
// frame), given as a matrix (column by column, re-orthonormalised), as
// three Euler angles about given axes, or as a quaternion. The variables
// are looked up by frame ID first, then by frame name.
struct FixedOffsetFrame {
  int relative = 0;
  Matrix3 toRelative = Matrix3::identity();

  // Throws a ToolkitError when the definition is missing or faulty.
  static FixedOffsetFrame read(const KernelPool &pool, FrameCatalog &frames, int id);
};

}

#endif
