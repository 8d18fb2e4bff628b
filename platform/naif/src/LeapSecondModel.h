#ifndef LeapSecondModel_h
#define LeapSecondModel_h

#include <cstdint>
#include <vector>

namespace TaviNaif {

class KernelPool;

// The time scales as a leap-second kernel defines them: UTC labels turn into
// TAI through the table of TAI-UTC steps (so a day that ends in a leap
// second has 86401 seconds), TDT = TAI + DELTA_T_A, and TDB = TDT + K sin E
// with E = M + EB sin M, M = M0 + M1 t. Before the first step UTC is taken
// as TAI minus one second less than the first value, so the day before the
// first entry ends in a leap second too.
class LeapSecondModel {
 public:
  // Reads the DELTET variables; a missing table or constant is a ToolkitError.
  explicit LeapSecondModel(const KernelPool &pool);

  double taiFromUtc(int64_t dayNumber, double secondsOfDay) const;
  // Seconds of day reach 86400 and beyond only inside a leap second.
  void utcFromTai(double tai, int64_t &dayNumber, double &secondsOfDay) const;
  double tdbFromTdt(double tdt) const;
  double tdtFromTdb(double tdb) const;
  double taiFromTdb(double tdb) const { return tdtFromTdb(tdb) - m_deltaTA; }
  double tdbFromTai(double tai) const { return tdbFromTdt(tai + m_deltaTA); }
  double deltaTA() const { return m_deltaTA; }
  // TAI - UTC in effect at the start of the day.
  double deltaAt(int64_t dayNumber) const;

 private:
  struct Step {
    double deltaAt;
    int64_t dayNumber;
    double taiStart;
  };

  double periodicTerm(double t) const;

  double m_deltaTA;
  double m_k;
  double m_eb;
  double m_m0;
  double m_m1;
  std::vector<Step> m_steps;
};

}

#endif
