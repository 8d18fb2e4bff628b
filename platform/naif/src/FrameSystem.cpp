/*
 * Finds the rotation or state transformation between two frames at a time by following each frame
 * to its parent until the two paths meet. FrameSystem::transform drives the walk, and link
 * supplies one step, choosing by frame class between constant matrices, C-kernel pointing and body
 * orientation data. Steps are expressed as frame to parent, so the half that belongs to the target
 * is inverted at the end. The kernels, catalogue and rotation models belong to the ToolkitState,
 * which must outlive the FrameSystem; a step that cannot be made is thrown as a ToolkitError.
 */
#include "FrameSystem.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "BinaryKernel.h"
#include "BodyRotationModel.h"
#include "DafFile.h"
#include "FixedOffsetFrame.h"
#include "InertialFrames.h"
#include "PointingData.h"
#include "SpkSegment.h"
#include "TextTools.h"
#include "TimePicture.h"
#include "ToolkitError.h"
#include "ToolkitState.h"

namespace TaviNaif {

namespace {

// More links than any mission's chain has; beyond it a chain of frames
// defined relative to each other is taken for a loop.
const int MaximumLinks = 32;

// One frame on the way up from the start, with the transformation from the start frame to it, so
// that a meeting point found later needs no second multiplication along the path.
struct ChainStep {
  int frame;
  StateTransform fromStart;
};

}

FrameSystem::FrameSystem(ToolkitState &state) : m_state(state) {}

// The throwing form of the catalogue lookup. The reference points into the catalogue's cache and
// is valid only until the pool changes.
const FrameCatalog::Frame &FrameSystem::frame(int id) {
  const FrameCatalog::Frame *result = m_state.frames().find(id);
  if (result == nullptr) {
    throw ToolkitError("SPICE(UNKNOWNFRAME)", "The frame ID " + std::to_string(id) +
                                                  " is not a built-in frame nor one of a loaded frame kernel.");
  }
  return *result;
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

// Walks from the start frame up to J2000, then from the target up to the first frame on that path.
// If A and B are both relative to C, the path of A is A, C, ..., J2000; B is not on it, its parent
// C is, and the result is M(A -> C) followed by the inverse of M(B -> C).
StateTransform FrameSystem::transform(int from, int to, double et, bool withDerivative) {
  // Equal IDs return before any lookup, so no kernel data are needed, and even an ID the catalogue
  // does not know gives the identity.
  if (from == to) {
    return StateTransform::identity();
  }
  // Without derivatives only the rotations are multiplied.
  auto compose = [withDerivative](const StateTransform &first, const StateTransform &second) {
    // The rotation applied first stands on the right of the product, matching first.then(second).
    return withDerivative ? first.then(second) : StateTransform::constant(second.rotation * first.rotation);
  };
  // One slot more than the links allowed, since the start frame itself takes index 0; the length
  // check below keeps ++length within the array.
  std::array<ChainStep, MaximumLinks + 1> chain;
  int length = 0;
  chain[0] = ChainStep{from, StateTransform::identity()};
  const FrameCatalog::Frame *current = &frame(from);
  const FrameCatalog::Frame *target = &frame(to);
  // The path is followed to J2000 even if the target lies on it, so each link of the start frame
  // up to the root needs data at et. In return, J2000 is certain to be on the path when the target
  // is followed.
  while (chain[static_cast<size_t>(length)].frame != InertialFrames::J2000) {
    if (length == MaximumLinks) {
      throw ToolkitError("SPICE(NOFRAMECONNECT)", "The frame " + current->name + " leads through more than " +
                                                      std::to_string(MaximumLinks) +
                                                      " parent frames; its definitions form a loop.");
    }
    Link next = link(*current, et, withDerivative);
    const ChainStep &last = chain[static_cast<size_t>(length)];
    chain[static_cast<size_t>(++length)] = ChainStep{next.parent, compose(last.fromStart, next.toParent)};
    current = &frame(next.parent);
  }
  StateTransform toFromTarget = StateTransform::identity();
  // Membership is tested before each step, so a target that already lies on the path needs no link
  // of its own. A target chain that reaches J2000 ends there at the latest; one that never does
  // runs into the limit.
  for (int links = 0; links <= MaximumLinks; ++links) {
    for (int i = 0; i <= length; ++i) {
      // The search starts at the near end, so the paths are joined at the frame closest to the
      // start and the shared links above it stay out of the product.
      if (chain[static_cast<size_t>(i)].frame == target->id) {
        return compose(chain[static_cast<size_t>(i)].fromStart, toFromTarget.inverse());
      }
    }
    Link next = link(*target, et, withDerivative);
    toFromTarget = compose(toFromTarget, next.toParent);
    target = &frame(next.parent);
  }
  throw ToolkitError("SPICE(NOFRAMECONNECT)", "The frame " + target->name + " leads through more than " +
                                                  std::to_string(MaximumLinks) +
                                                  " parent frames; its definitions form a loop.");
}

// Throws on each call. The Dynamic case in link relies on this, as it has no return or break
// before the default case.
void FrameSystem::refuseDynamic(const std::string &frameName) {
  throw ToolkitError("SPICE(NOTSUPPORTED)", "The frame " + frameName +
                                                " is a dynamic frame (class 5); this layer does not evaluate dynamic "
                                                "frames.");
}

FrameSystem::Link FrameSystem::link(const FrameCatalog::Frame &frame, double et, bool withDerivative) {
  switch (frame.frameClass) {
    case FrameCatalog::Inertial:
      if (!InertialFrames::isInertial(frame.classId)) {
        throw ToolkitError("SPICE(INVALIDFRAMEDEF)", "The inertial frame " + frame.name + " has the class ID " +
                                                         std::to_string(frame.classId) +
                                                         ", which is not one of the built-in inertial frames.");
      }
      // A rotation's transpose is its inverse, so this turns J2000 -> frame into frame -> J2000.
      // The class ID selects the matrix, which lets a kernel frame with its own ID stand for a
      // built-in inertial one.
      return Link{InertialFrames::J2000, StateTransform::constant(InertialFrames::fromJ2000(frame.classId).transposed())};
    case FrameCatalog::BodyFixed:
      return bodyFixedLink(frame, et, withDerivative);
    case FrameCatalog::Pointing:
      return pointingLink(frame, et, withDerivative);
    case FrameCatalog::FixedOffset: {
      // The definition is fetched by class ID, which for a kernel frame may differ from the frame
      // ID.
      const FixedOffsetFrame &offset = m_state.fixedOffset(frame.classId);
      return Link{offset.relative, StateTransform::constant(offset.toRelative)};
    }
    case FrameCatalog::Dynamic:
      refuseDynamic(frame.name);
    default:
      throw ToolkitError("SPICE(UNKNOWNFRAMETYPE)", "The frame " + frame.name + " is of class " +
                                                        std::to_string(frame.frameClass) + ", which is not one of 1 "
                                                        "(inertial) to 5 (dynamic).");
  }
}

// M(CK frame -> base) = C^T, whose rate is [av]x C^T; a state
// transformation needs segments with angular velocity.
FrameSystem::Link FrameSystem::pointingLink(const FrameCatalog::Frame &frame, double et, bool withDerivative) {
  PointingData pointing(m_state);
  double ticks = m_state.etToClock(m_state.instrumentClock(frame.classId), et);
  CkSegment::Pointing found;
  int base = 0;
  // Passing withDerivative on restricts the search to pointing with angular velocity. The base it
  // reports becomes the parent and need not be inertial; transform goes on from there.
  if (!pointing.find(frame.classId, ticks, 0.0, withDerivative, found, base)) {
    throw ToolkitError("SPICE(NOFRAMECONNECT)",
                       "No pointing of the C-kernel frame " + frame.name + " (instrument " +
                           std::to_string(frame.classId) + ") is loaded for the ephemeris time " +
                           TextTools::formatDouble(et) + (withDerivative ? " with angular velocity." : "."));
  }
  StateTransform toBase = StateTransform::constant(found.cmatrix.transposed());
  if (withDerivative) {
    // Must follow the line that sets the rotation, which it multiplies. For a C-kernel frame
    // aligned with its base and turning at 0.1 rad/s about z, the rate is just the cross-product
    // matrix of (0, 0, 0.1).
    toBase.derivative = Matrix3::cross(found.angularVelocity) * toBase.rotation;
  }
  return Link{base, toBase};
}

// Binary PCK data always win over text PCK data for the same body frame.
FrameSystem::Link FrameSystem::bodyFixedLink(const FrameCatalog::Frame &frame, double et, bool withDerivative) {
  Link result;
  // Orientation data are filed under the class ID: ITRF93 has the frame ID 13000 but is looked up
  // as 3000.
  if (binaryOrientation(frame.classId, et, withDerivative, result)) {
    return result;
  }
  return textOrientation(frame.classId, et, withDerivative);
}

// Reached only when no binary segment covers et. If the text data are missing as well but binary
// data exist for other times, the error is replaced by one that lists the times covered.
FrameSystem::Link FrameSystem::textOrientation(int classId, double et, bool withDerivative) {
  const BodyRotationModel *model = nullptr;
  try {
    model = &m_state.bodyRotation(classId);
  }
  catch (const ToolkitError &error) {
    // Coverage is gathered only when the text data are absent. Another failure, or a body without
    // binary segments, is rethrown unchanged, so its own message reaches the caller.
    const std::string coverage =
        error.shortMessage() == "SPICE(FRAMEDATANOTFOUND)" ? binaryCoverage(classId) : std::string();
    if (coverage.empty()) {
      throw;
    }
    const TimePicture epoch("YYYY MON DD HR:MN:SC.###### (TDB) ::TDB");
    throw ToolkitError("SPICE(FRAMEDATANOTFOUND)",
                       "The orientation kernels of body frame " + std::to_string(classId) +
                           " do not cover the ephemeris epoch " + epoch.format(et, nullptr) + " (" +
                           TextTools::formatDouble(et) + " s past J2000): " + coverage +
                           ", and no text PCK data for it are loaded.");
  }
  // The model gives inertial frame -> body, while a Link holds body -> parent, hence the inverse.
  return Link{model->inertialFrame(), model->orientation(et, withDerivative).inverse()};
}

// Describes the time spans of each loaded binary PCK that has segments for the body, or returns an
// empty string if none has. The callback returns false throughout so that the search goes on
// through the remaining kernels.
std::string FrameSystem::binaryCoverage(int classId) {
  const TimePicture picture("YYYY MON DD HR:MN:SC.###### (TDB) ::TDB");
  std::string coverage;
  m_state.kernels().searchLastLoadedFirst(LoadedKernel::Type::Pck, [&](BinaryKernel &kernel) {
    std::vector<std::pair<double, double>> spans;
    for (int index : kernel.segments().segmentsOf(classId)) {
      const SegmentTable::Entry &segment = kernel.segments().entry(index);
      spans.emplace_back(segment.start, segment.stop);
    }
    if (spans.empty()) {
      return false;
    }
    // Segments that touch or overlap are one span of coverage.
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<double, double>> merged{spans.front()};
    // Comparing with the last merged span is enough because the spans are sorted by start. The
    // spans 0-100, 50-80, 100-200 and 300-400 become 0-200 and 300-400; the maximum keeps 50-80
    // from shortening 0-100.
    for (const auto &span : spans) {
      if (span.first <= merged.back().second) {
        merged.back().second = std::max(merged.back().second, span.second);
      }
      else {
        merged.push_back(span);
      }
    }
    coverage += coverage.empty() ? "the binary PCK [" : "; the binary PCK [";
    coverage += kernel.file().path() + "] covers";
    for (size_t i = 0; i < merged.size(); ++i) {
      coverage += (i == 0 ? " " : " and ") + picture.format(merged[i].first, nullptr) + " to " +
                  picture.format(merged[i].second, nullptr);
    }
    return false;
  });
  return coverage;
}

// The segment's three angles give M(base -> body) = [e3]_3 [e2]_1 [e1]_3.
bool FrameSystem::binaryOrientation(int classId, double et, bool withDerivative, Link &link) {
  return m_state.kernels().searchLastLoadedFirst(LoadedKernel::Type::Pck, [&](BinaryKernel &kernel) {
    return kernel.segments().searchCovering(classId, et, 0.0, [&](int index) {
      // The first three elements are the angles, the last three their rates in the same order.
      double angles[6];
      kernel.stateReader(index).state(et, angles);
      Matrix3 first = Matrix3::frameRotation(angles[0], 3), second = Matrix3::frameRotation(angles[1], 1);
      Matrix3 third = Matrix3::frameRotation(angles[2], 3);
      StateTransform toBody = StateTransform::constant(third * second * first);
      if (withDerivative) {
        // The product rule: each term differentiates one of the three rotations and scales it by
        // that angle's rate, so angles[5] goes with the third rotation and angles[3] with the
        // first.
        toBody.derivative = (Matrix3::frameRotationDerivative(angles[2], 3) * second * first).scaled(angles[5]) +
                            (third * Matrix3::frameRotationDerivative(angles[1], 1) * first).scaled(angles[4]) +
                            (third * second * Matrix3::frameRotationDerivative(angles[0], 3)).scaled(angles[3]);
      }
      // The segment names its own base frame, which becomes the parent. The link is written only
      // when a covering segment is found, and returning true ends the search.
      link = Link{kernel.segments().entry(index).integers[1], toBody.inverse()};
      return true;
    });
  });
}

// Uses the same order of sources as bodyFixedLink, but starts from the body number instead of a
// catalogued frame. The data may refer to another inertial frame than the one asked for, so the
// result is M(inertialFrame -> parent) followed by M(parent -> body).
StateTransform FrameSystem::bodyOrientation(int body, int inertialFrame, double et, bool withDerivative) {
  Link data;
  if (!binaryOrientation(body, et, withDerivative, data)) {
    data = textOrientation(body, et, withDerivative);
  }
  StateTransform toModel = transform(inertialFrame, data.parent, et, withDerivative);
  return toModel.then(data.toParent.inverse());
}

}
