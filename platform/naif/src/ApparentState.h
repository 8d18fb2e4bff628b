#ifndef ApparentState_h
#define ApparentState_h

#include "AberrationCorrection.h"
#include "Ephemeris.h"
#include "FrameSystem.h"

namespace TaviNaif {

class ToolkitState;

// What spkez_c and spkezp_c compute: the state of a target relative to an
// observer in a frame, corrected for light time (one iteration or converged,
// for light that arrives at or leaves the observer) and for stellar
// aberration, with the one-way light time. A non-inertial frame is taken at
// the time light leaves (or reaches) its centre.
class ApparentState {
 public:
  explicit ApparentState(ToolkitState &state);

  void compute(int target, double et, int frame, const AberrationCorrection &correction, int observer,
               bool withVelocity, double result[6], double &lightTime);

 private:
  struct Corrected {
    double state[6];
    double lightTime;
    double lightTimeRate;
  };

  Corrected lightTimeCorrected(int target, double et, const double observer[6],
                               const AberrationCorrection &correction, bool withVelocity);
  void correctForStellarAberration(double state[6], double et, int observer, const double observerState[6],
                                   const AberrationCorrection &correction, bool withVelocity);
  void toFrame(double state[6], int frame, double et, int target, int observer, const double observerState[6],
               const Corrected &corrected, const AberrationCorrection &correction, bool withVelocity);

  ToolkitState &m_state;
  FrameSystem m_frames;
  Ephemeris m_ephemeris;
};

}

#endif
