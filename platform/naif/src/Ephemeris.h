#ifndef Ephemeris_h
#define Ephemeris_h

#include <string>

namespace TaviNaif {

class FrameSystem;
class ToolkitState;

// Geometric states from the loaded SPK files. The segment for a body at a
// time is the last one of the last loaded file that covers it (coverage
// inclusive); its centre plays no part in the choice. A state relative to
// another body chains segments from both bodies towards the solar system
// barycentre until the chains meet. States are in J2000.
class Ephemeris {
 public:
  Ephemeris(ToolkitState &state, FrameSystem &frames);

  // The state of the target relative to the observer, from the chains of
  // both up to their first common body; SPICE(SPKINSUFFDATA) when they
  // do not meet.
  void relative(int target, double et, int observer, bool withVelocity, double result[6]);
  // The state of the body relative to the solar system barycentre.
  void barycentric(int body, double et, bool withVelocity, double result[6]);

 private:
  // The state of the body relative to its segment's centre, in J2000;
  // false when no loaded segment covers the time.
  bool segmentState(int body, double et, bool withVelocity, double result[6], int &centre);
  [[noreturn]] void insufficientData(int target, int observer, double et) const;
  std::string describe(int body) const;

  ToolkitState &m_state;
  FrameSystem &m_frames;
};

}

#endif
