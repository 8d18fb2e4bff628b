#ifndef SclkModel_h
#define SclkModel_h

#include <string>
#include <vector>

namespace TaviNaif {

class KernelPool;
class LeapSecondModel;

// A spacecraft clock of type 1 as its SCLK kernel defines it: readings of
// up to ten fields with their moduli and offsets, counted in ticks of the
// last field; partitions that make the count continuous across clock
// resets ("encoded" ticks); and the piecewise linear map from encoded ticks
// to a parallel time system (TDB, or TDT converted through the leap-second
// kernel).
class SclkModel {
 public:
  // Reads the clock's variables (<n> is the clock ID negated); missing or
  // inconsistent ones are a ToolkitError.
  SclkModel(const KernelPool &pool, int clock);

  // Encoded ticks of a clock string "[p/]f1<d>f2...".
  double encode(const std::string &text) const;
  // The clock string of encoded ticks (rounded to a whole tick): "p/" and
  // the fields, zero-padded, joined by the output delimiter.
  std::string decode(double ticks) const;
  // The leap-second model is needed only when the parallel system is TDT.
  bool needsLeapSeconds() const { return m_tdt; }
  double ephemerisTime(double ticks, const LeapSecondModel *leapSeconds) const;
  double ticks(double et, const LeapSecondModel *leapSeconds) const;

 private:
  [[noreturn]] void invalid(const std::string &text, const std::string &why) const;
  std::vector<double> fieldsOf(const std::string &text) const;
  double readingTicks(const std::vector<double> &fields, const std::string &text) const;
  // The index of the last epoch at or before the value; a value before the
  // first lies outside the clock's model.
  size_t triple(const std::vector<double> &epochs, double value, const char *what) const;

  int m_clock;
  bool m_tdt;
  std::vector<double> m_moduli;
  std::vector<double> m_offsets;
  char m_delimiter;
  std::vector<double> m_partitionStarts;
  std::vector<double> m_partitionEnds;
  // The coefficient triples: encoded ticks, parallel time, and seconds of
  // parallel time per count of the first field, each ascending in the first two.
  std::vector<double> m_tickEpochs;
  std::vector<double> m_parallelEpochs;
  std::vector<double> m_rates;
  double m_ticksPerFirstField;
};

}

#endif
