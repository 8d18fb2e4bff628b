// The ephemeris routines of the C interface: states of a target relative
// to an observer from the loaded SPK files, with aberration corrections.

#include <cstring>

#include "ApparentState.h"
#include "NaifToolkit.h"
#include "RoutineGuard.h"
#include "TextTools.h"

using namespace TaviNaif;

namespace {

void requireOutputs(const void *state, const void *lightTime) {
  if (state == nullptr || lightTime == nullptr) {
    throw ToolkitError("SPICE(NULLPOINTER)", "An output of the state is a null pointer.");
  }
}

void apparentState(ToolkitState &state, SpiceInt targ, SpiceDouble et, ConstSpiceChar *ref, ConstSpiceChar *abcorr,
                   SpiceInt obs, bool withVelocity, double result[6], double &lightTime) {
  AberrationCorrection correction = AberrationCorrection::parse(TextTools::input(abcorr, "abcorr"));
  ApparentState solver(state);
  int frame = FrameSystem(state).idOf(ref);
  solver.compute(targ, et, frame, correction, obs, withVelocity, result, lightTime);
}

}

extern "C" {

void spkez_c(SpiceInt targ, SpiceDouble et, ConstSpiceChar *ref, ConstSpiceChar *abcorr, SpiceInt obs,
             SpiceDouble starg[6], SpiceDouble *lt) {
  runRoutine("spkez_c", [&](ToolkitState &state) {
    requireOutputs(starg, lt);
    double result[6], lightTime = 0.0;
    apparentState(state, targ, et, ref, abcorr, obs, true, result, lightTime);
    std::memcpy(starg, result, sizeof(result));
    *lt = lightTime;
  });
}

void spkezp_c(SpiceInt targ, SpiceDouble et, ConstSpiceChar *ref, ConstSpiceChar *abcorr, SpiceInt obs,
              SpiceDouble ptarg[3], SpiceDouble *lt) {
  runRoutine("spkezp_c", [&](ToolkitState &state) {
    requireOutputs(ptarg, lt);
    double result[6], lightTime = 0.0;
    apparentState(state, targ, et, ref, abcorr, obs, false, result, lightTime);
    std::memcpy(ptarg, result, 3 * sizeof(double));
    *lt = lightTime;
  });
}

}
