#ifndef Radar_h
#define Radar_h

namespace Tavi {
  namespace Radar {
    //! The side of the ground track a radar looks at, seen along the velocity with the body below.
    enum LookDirection { Left = 0, Right = 1 };
  }
}

#endif
