// The spacecraft clock routines of the C interface (type 1 clocks): clock
// strings and encoded ticks to ephemeris time and back.

#include "NaifToolkit.h"
#include "RoutineGuard.h"
#include "SclkModel.h"
#include "TextTools.h"

using namespace TaviNaif;

extern "C" {

void scs2e_c(SpiceInt sc, ConstSpiceChar *sclkch, SpiceDouble *et) {
  runRoutine("scs2e_c", [&](ToolkitState &state) {
    requireOutput(et, "et");
    // The string becomes ticks and the ticks become ephemeris time, the same two calls that
    // scencd_c and sct2e_c make singly. The output is assigned last, so a string that encode
    // refuses leaves et unchanged.
    double ticks = state.clock(sc).encode(TextTools::input(sclkch, "sclkch"));
    *et = state.clockToEt(sc, ticks);
  });
}

void sct2e_c(SpiceInt sc, SpiceDouble sclkdp, SpiceDouble *et) {
  runRoutine("sct2e_c", [&](ToolkitState &state) {
    // The output pointer is checked before the clock is used, so a null pointer is reported ahead
    // of a problem with the clock.
    requireOutput(et, "et");
    *et = state.clockToEt(sc, sclkdp);
  });
}

void scencd_c(SpiceInt sc, ConstSpiceChar *sclkch, SpiceDouble *sclkdp) {
  runRoutine("scencd_c", [&](ToolkitState &state) {
    requireOutput(sclkdp, "sclkdp");
    *sclkdp = state.clock(sc).encode(TextTools::input(sclkch, "sclkch"));
  });
}

void scdecd_c(SpiceInt sc, SpiceDouble sclkdp, SpiceInt lenout, SpiceChar *sclkch) {
  runRoutine("scdecd_c", [&](ToolkitState &state) {
    requireOutput(sclkch, "sclkch");
    // The decoded string goes through copyOut with lenout, the size of the caller's buffer.
    TextTools::copyOut(state.clock(sc).decode(sclkdp), lenout, sclkch);
  });
}

void sce2c_c(SpiceInt sc, SpiceDouble et, SpiceDouble *sclkdp) {
  runRoutine("sce2c_c", [&](ToolkitState &state) {
    requireOutput(sclkdp, "sclkdp");
    *sclkdp = state.etToClock(sc, et);
  });
}

void sce2s_c(SpiceInt sc, SpiceDouble et, SpiceInt lenout, SpiceChar *sclkch) {
  runRoutine("sce2s_c", [&](ToolkitState &state) {
    requireOutput(sclkch, "sclkch");
    // Chains the steps of sce2c_c and scdecd_c. The ticks pass from etToClock to decode as a
    // double, with no rounding in between here.
    TextTools::copyOut(state.clock(sc).decode(state.etToClock(sc, et)), lenout, sclkch);
  });
}

}
