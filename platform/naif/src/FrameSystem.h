#ifndef FrameSystem_h
#define FrameSystem_h

#include <string>

#include "FrameCatalog.h"
#include "StateTransform.h"

namespace TaviNaif {

class ToolkitState;

// Transformations between any two frames at a time: each frame leads to
// its parent (an inertial frame's is J2000, a body-fixed frame's the frame
// of its orientation data, a C-kernel frame's the base frame of its
// pointing segment, a fixed-offset frame's its relative frame), and the
// transformation goes up from the first frame to the first frame that the
// chain of the second also reaches, and down from there.
class FrameSystem {
 public:
  explicit FrameSystem(ToolkitState &state);

  // M(from -> to) at et; its derivative only when asked for (a C-kernel
  // frame then needs angular velocities).
  StateTransform transform(int from, int to, double et, bool withDerivative);
  // The frame with the ID; an unknown one is a ToolkitError.
  const FrameCatalog::Frame &frame(int id);
  // M(inertial -> body-fixed) for a body's orientation data (binary PCK
  // first, then text PCK), relative to the given inertial frame.
  StateTransform bodyOrientation(int body, int inertialFrame, double et, bool withDerivative);
  // The ID of the named frame; an unknown one is a ToolkitError.
  int idOf(const char *name);
  // Dynamic (class 5) frames are not evaluated.
  [[noreturn]] static void refuseDynamic(const std::string &frameName);

 private:
  struct Link {
    int parent;
    StateTransform toParent;
  };

  Link link(const FrameCatalog::Frame &frame, double et, bool withDerivative);
  Link bodyFixedLink(const FrameCatalog::Frame &frame, double et, bool withDerivative);
  Link pointingLink(const FrameCatalog::Frame &frame, double et, bool withDerivative);
  // The orientation from the last loaded binary PCK segment for the body
  // frame that covers the time; false when none does.
  bool binaryOrientation(int classId, double et, bool withDerivative, Link &link);
  // The text PCK link of a body frame the binary PCK data do not cover at
  // the time; without text data either, a body that has binary segments
  // gets an error that names the time, the files and what they cover.
  Link textOrientation(int classId, double et, bool withDerivative);
  // What the loaded binary PCK files cover for the body frame, file by
  // file; empty when none has a segment for it.
  std::string binaryCoverage(int classId);

  ToolkitState &m_state;
};

}

#endif
