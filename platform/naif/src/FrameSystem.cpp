#include "FrameSystem.h"

#include <array>

#include "InertialFrames.h"
#include "TextTools.h"
#include "ToolkitError.h"
#include "ToolkitState.h"

namespace TaviNaif {

namespace {

// More links than any mission's chain has; beyond it a chain of frames
// defined relative to each other is taken for a loop.
const int MaximumLinks = 32;

struct ChainStep {
  int frame;
  StateTransform fromStart;
};

}

FrameSystem::FrameSystem(ToolkitState &state) : m_state(state) {}

FrameCatalog::Frame FrameSystem::frame(int id) {
  FrameCatalog::Frame result;
  if (!m_state.frames().byId(id, result)) {
    throw ToolkitError("SPICE(UNKNOWNFRAME)", "The frame ID " + std::to_string(id) +
                                                  " is not a built-in frame nor one of a loaded frame kernel.");
  }
  return result;
}

int FrameSystem::idOf(const char *name) {
  std::string text = TextTools::input(name, "frame");
  int id = m_state.frames().idOf(text);
  if (id == 0) {
    throw ToolkitError("SPICE(UNKNOWNFRAME)", "The frame [" + TextTools::trim(text) +
                                                  "] is not a built-in frame nor one of a loaded frame kernel.");
  }
  return id;
}

StateTransform FrameSystem::transform(int from, int to, double et, bool withDerivative) {
  if (from == to) {
    return StateTransform::identity();
  }
  std::array<ChainStep, MaximumLinks + 1> chain;
  int length = 0;
  chain[0] = ChainStep{from, StateTransform::identity()};
  FrameCatalog::Frame current = frame(from);
  frame(to);
  while (chain[static_cast<size_t>(length)].frame != InertialFrames::J2000) {
    if (length == MaximumLinks) {
      throw ToolkitError("SPICE(NOFRAMECONNECT)", "The frame " + current.name + " leads through more than " +
                                                      std::to_string(MaximumLinks) +
                                                      " parent frames; its definitions form a loop.");
    }
    Link next = link(current, et, withDerivative);
    const ChainStep &last = chain[static_cast<size_t>(length)];
    chain[static_cast<size_t>(++length)] = ChainStep{next.parent, last.fromStart.then(next.toParent)};
    current = frame(next.parent);
  }
  StateTransform toFromTarget = StateTransform::identity();
  FrameCatalog::Frame target = frame(to);
  for (int links = 0; links <= MaximumLinks; ++links) {
    for (int i = 0; i <= length; ++i) {
      if (chain[static_cast<size_t>(i)].frame == target.id) {
        return chain[static_cast<size_t>(i)].fromStart.then(toFromTarget.inverse());
      }
    }
    Link next = link(target, et, withDerivative);
    toFromTarget = toFromTarget.then(next.toParent);
    target = frame(next.parent);
  }
  throw ToolkitError("SPICE(NOFRAMECONNECT)", "The frame " + target.name + " leads through more than " +
                                                  std::to_string(MaximumLinks) +
                                                  " parent frames; its definitions form a loop.");
}

FrameSystem::Link FrameSystem::link(const FrameCatalog::Frame &frame, double et, bool withDerivative) {
  (void)et;
  (void)withDerivative;
  switch (frame.frameClass) {
    case FrameCatalog::Inertial:
      if (!InertialFrames::isInertial(frame.classId)) {
        throw ToolkitError("SPICE(INVALIDFRAMEDEF)", "The inertial frame " + frame.name + " has the class ID " +
                                                         std::to_string(frame.classId) +
                                                         ", which is not one of the built-in inertial frames.");
      }
      return Link{InertialFrames::J2000, StateTransform::constant(InertialFrames::fromJ2000(frame.classId).transposed())};
    default:
      throw ToolkitError("SPICE(NOFRAMECONNECT)", "The frame " + frame.name + " is of class " +
                                                      std::to_string(frame.frameClass) +
                                                      ", which this layer cannot evaluate.");
  }
}

}
