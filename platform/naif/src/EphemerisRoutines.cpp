// The ephemeris routines of the C interface: states of a target relative
// to an observer from the loaded SPK files, with aberration corrections.

#include <cstring>

#include "ApparentState.h"
#include "NaifToolkit.h"
#include "RoutineGuard.h"
#include "TextTools.h"

using namespace TaviNaif;

namespace {

// spkez_c and spkezp_c differ only in whether velocities are computed and
// handed out.
void apparentState(const char *routine, SpiceInt targ, SpiceDouble et, ConstSpiceChar *ref, ConstSpiceChar *abcorr,
                   SpiceInt obs, bool withVelocity, SpiceDouble *out, SpiceDouble *lt) {
  runRoutine(routine, [&](ToolkitState &state) {
    requireOutput(out, "state");
    requireOutput(lt, "lt");
    AberrationCorrection correction = AberrationCorrection::parse(TextTools::input(abcorr, "abcorr"));
    ApparentState solver(state);
    int frame = FrameSystem(state).idOf(ref);
    double result[6], lightTime = 0.0;
    solver.compute(targ, et, frame, correction, obs, withVelocity, result, lightTime);
    std::memcpy(out, result, (withVelocity ? 6 : 3) * sizeof(double));
    *lt = lightTime;
  });
}

}

extern "C" {

void spkez_c(SpiceInt targ, SpiceDouble et, ConstSpiceChar *ref, ConstSpiceChar *abcorr, SpiceInt obs,
             SpiceDouble starg[6], SpiceDouble *lt) {
  apparentState("spkez_c", targ, et, ref, abcorr, obs, true, starg, lt);
}

void spkezp_c(SpiceInt targ, SpiceDouble et, ConstSpiceChar *ref, ConstSpiceChar *abcorr, SpiceInt obs,
              SpiceDouble ptarg[3], SpiceDouble *lt) {
  apparentState("spkezp_c", targ, et, ref, abcorr, obs, false, ptarg, lt);
}

}
