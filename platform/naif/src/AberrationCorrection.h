#ifndef AberrationCorrection_h
#define AberrationCorrection_h

#include <string>

namespace TaviNaif {

// An aberration correction flag of spkez_c: "NONE", "LT", "LT+S", "CN",
// "CN+S", and the transmission forms "XLT", "XLT+S", "XCN", "XCN+S"; case
// and blanks do not matter.
struct AberrationCorrection {
  enum class LightTime { None, OneIteration, Converged };

  LightTime lightTime = LightTime::None;
  bool stellar = false;
  // Light leaves the observer at the epoch (true) instead of arriving there.
  bool transmission = false;

  // An unknown flag is a ToolkitError.
  static AberrationCorrection parse(const std::string &flag);

  // -1 for reception, +1 for transmission: the sign of the light time shift.
  double direction() const { return transmission ? 1.0 : -1.0; }
};

}

#endif
