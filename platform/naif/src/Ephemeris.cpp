/*
 * Computes the state of one body relative to another by adding up segment states along chains of
 * centres. The target's chain is stored with running sums; the observer's chain is then walked
 * link by link until it reaches a body in the stored one, and the two sums are subtracted there.
 * Each step comes from segmentState, which brings it to J2000 first, so that steps from segments
 * in different frames can be added. Chains that never meet end in an error naming both bodies and
 * the time.
 */
#include "Ephemeris.h"

#include <array>
#include <cstring>

#include "BinaryKernel.h"
#include "FrameSystem.h"
#include "InertialFrames.h"
#include "SpkSegment.h"
#include "TimePicture.h"
#include "ToolkitError.h"
#include "ToolkitState.h"

namespace TaviNaif {

namespace {

const int SolarSystemBarycentre = 0;
// Longer chains of centres are taken for loops in the data.
const int MaximumChain = 100;

struct Body {
  int code;
  // The state of the chain's start relative to this body.
  double state[6];
};

void add(const double a[6], const double b[6], double out[6]) {
  for (int i = 0; i < 6; ++i) {
    out[i] = a[i] + b[i];
  }
}

}

Ephemeris::Ephemeris(ToolkitState &state, FrameSystem &frames) : m_state(state), m_frames(frames) {}

// The inner callback returns true at the first covering segment, which ends both searches. Neither
// result nor centre is written when no segment is found.
bool Ephemeris::segmentState(int body, double et, bool withVelocity, double result[6], int &centre) {
  return m_state.kernels().searchLastLoadedFirst(LoadedKernel::Type::Spk, [&](BinaryKernel &kernel) {
    return kernel.segments().searchCovering(body, et, 0.0, [&](int index) {
      const SegmentTable::Entry &segment = kernel.segments().entry(index);
      kernel.stateReader(index).state(et, result);
      int frame = segment.integers[2];
      if (frame != InertialFrames::J2000) {
        m_frames.transform(frame, InertialFrames::J2000, et, withVelocity).apply(result, result);
      }
      centre = segment.integers[1];
      return true;
    });
  });
}

// The target's chain stops early at the observer, since the observer is then
// the first body both chains hold.
void Ephemeris::relative(int target, double et, int observer, bool withVelocity, double result[6]) {
  // One place for the target itself and one for each of the MaximumChain links.
  std::array<Body, MaximumChain + 1> chain;
  int length = 1;
  chain[0].code = target;
  std::memset(chain[0].state, 0, sizeof(chain[0].state));
  while (length <= MaximumChain && chain[static_cast<size_t>(length - 1)].code != observer &&
         chain[static_cast<size_t>(length - 1)].code != SolarSystemBarycentre) {
    Body &last = chain[static_cast<size_t>(length - 1)];
    double step[6];
    int centre = 0;
    // Running out of segments is not yet a failure. With segments only for 401 and 499, both
    // centred on 4, the target chain 401, 4 stops here, and observer 499 still meets it at 4.
    if (!segmentState(last.code, et, withVelocity, step, centre)) {
      break;
    }
    Body &next = chain[static_cast<size_t>(length++)];
    next.code = centre;
    // The start relative to the last body plus the last body relative to its centre gives the
    // start relative to that centre.
    add(last.state, step, next.state);
  }
  double fromObserver[6] = {0, 0, 0, 0, 0, 0};
  int body = observer;
  for (int links = 0; links <= MaximumChain; ++links) {
    // The observer is tested before any step is taken, so a target equal to its observer gives
    // zeros without needing a segment.
    for (int i = 0; i < length; ++i) {
      if (chain[static_cast<size_t>(i)].code == body) {
        for (int k = 0; k < 6; ++k) {
          // Both terms are relative to the shared body, so it cancels out and leaves target
          // relative to observer.
          result[k] = chain[static_cast<size_t>(i)].state[k] - fromObserver[k];
        }
        if (!withVelocity) {
          std::memset(result + 3, 0, 3 * sizeof(double));
        }
        return;
      }
    }
    double step[6];
    int centre = 0;
    if (body == SolarSystemBarycentre || !segmentState(body, et, withVelocity, step, centre)) {
      break;
    }
    // Adding in place works because add uses each element only for its own sum.
    add(fromObserver, step, fromObserver);
    body = centre;
  }
  insufficientData(target, observer, et);
}

void Ephemeris::barycentric(int body, double et, bool withVelocity, double result[6]) {
  relative(body, et, SolarSystemBarycentre, withVelocity, result);
}

std::string Ephemeris::describe(int body) const {
  std::string name;
  if (m_state.bodyNames().name(body, name)) {
    return std::to_string(body) + " (" + name + ")";
  }
  return std::to_string(body);
}

void Ephemeris::insufficientData(int target, int observer, double et) const {
  std::string epoch = TimePicture("YYYY MON DD HR:MN:SC.###### (TDB) ::TDB").format(et, nullptr);
  throw ToolkitError("SPICE(SPKINSUFFDATA)", "Insufficient ephemeris data has been loaded to compute the state of " +
                                                 describe(target) + " relative to " + describe(observer) +
                                                 " at the ephemeris epoch " + epoch + ".");
}

}
