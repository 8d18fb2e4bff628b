/*
 * Converts between UTC day labels, TAI, TDT and TDB with constants read from the kernel pool. The
 * constructor checks and copies them into a table of steps sorted by day, so a model does not
 * follow later changes of the pool. UTC and TAI are related by searching that table, TDT and TDB
 * by a periodic term, and the header's inline functions chain the two parts through a constant
 * offset.
 */
#include "LeapSecondModel.h"

#include <cmath>
#include <string>

#include "Calendar.h"
#include "KernelPool.h"
#include "ToolkitError.h"

namespace TaviNaif {

namespace {

// Returns a reference into the pool's variable, so the constructor copies what it needs at once.
// Having at least count numbers is what makes its fixed indexes valid.
const std::vector<double> &numbers(const KernelPool &pool, const std::string &name, size_t count) {
  const KernelPool::Variable *variable = pool.find(name);
  if (variable == nullptr || !variable->numeric || variable->numbers.size() < count) {
    throw ToolkitError("SPICE(MISSINGTIMEINFO)",
                       "The leapseconds kernel variable [" + name + "] is missing from the kernel "
                       "pool or holds fewer than " + std::to_string(count) + " numbers.");
  }
  return variable->numbers;
}

}

LeapSecondModel::LeapSecondModel(const KernelPool &pool) {
  const KernelPool::Variable *table = pool.find("DELTET/DELTA_AT");
  if (table == nullptr) {
    throw ToolkitError("SPICE(NOLEAPSECONDS)",
                       "The leapseconds table DELTET/DELTA_AT is not in the kernel pool. Load a "
                       "leapseconds kernel with furnsh_c before converting times.");
  }
  if (!table->numeric || table->numbers.empty() || table->numbers.size() % 2 != 0) {
    throw ToolkitError("SPICE(BADLEAPSECONDS)",
                       "The leapseconds table DELTET/DELTA_AT must hold pairs of numbers (TAI-UTC "
                       "and the date it starts).");
  }
  m_deltaTA = numbers(pool, "DELTET/DELTA_T_A", 1)[0];
  m_k = numbers(pool, "DELTET/K", 1)[0];
  m_eb = numbers(pool, "DELTET/EB", 1)[0];
  const std::vector<double> &m = numbers(pool, "DELTET/M", 2);
  m_m0 = m[0];
  m_m1 = m[1];
  // Each pair is the offset and then its date. Only the day of the date is used; a time of day in
  // it is dropped.
  for (size_t i = 0; i < table->numbers.size(); i += 2) {
    int64_t day = 0;
    double secondsOfDay = 0.0;
    Calendar::splitFormal(table->numbers[i + 1], day, secondsOfDay);
    // Both searches stop at the first later step, so the days must strictly increase; an equal day
    // is refused too.
    if (!m_steps.empty() && day <= m_steps.back().dayNumber) {
      throw ToolkitError("SPICE(BADLEAPSECONDS)",
                         "The dates of the leapseconds table DELTET/DELTA_AT are not increasing.");
    }
    double deltaAt = table->numbers[i];
    // taiStart is the TAI at which the new offset takes over, hence the new offset and not the old
    // one is added.
    m_steps.push_back(Step{deltaAt, day, Calendar::formalSeconds(day, 0.0) + deltaAt});
  }
}

double LeapSecondModel::deltaAt(int64_t dayNumber) const {
  double value = m_steps.front().deltaAt - 1.0;
  for (const Step &step : m_steps) {
    if (step.dayNumber > dayNumber) {
      break;
    }
    value = step.deltaAt;
  }
  return value;
}

double LeapSecondModel::taiFromUtc(int64_t dayNumber, double secondsOfDay) const {
  // The offset is the one at the start of the day, so seconds from 86400 on run on into the leap
  // second instead of jumping to the next offset.
  return Calendar::formalSeconds(dayNumber, 0.0) + deltaAt(dayNumber) + secondsOfDay;
}

void LeapSecondModel::utcFromTai(double tai, int64_t &dayNumber, double &secondsOfDay) const {
  size_t next = 0;
  while (next < m_steps.size() && m_steps[next].taiStart <= tai) {
    ++next;
  }
  double deltaAt = next == 0 ? m_steps.front().deltaAt - 1.0 : m_steps[next - 1].deltaAt;
  Calendar::splitFormal(tai - deltaAt, dayNumber, secondsOfDay);
  // Between the end of a long day's 86400th second and the next step the
  // label stays on that day, in its 61st second.
  if (next < m_steps.size() && dayNumber >= m_steps[next].dayNumber) {
    // Suppose the offset goes from 36 to 37 on day D, which starts at formal second F, so taiStart
    // is F + 37. TAI F + 36.5 minus the old 36 falls 0.5 seconds into D, but D has not begun. The
    // label becomes day D - 1 with 86400.5 seconds, which taiFromUtc turns back into F + 36.5.
    dayNumber = m_steps[next].dayNumber - 1;
    secondsOfDay = tai - (m_steps[next].taiStart - 86400.0 - (m_steps[next].deltaAt - deltaAt));
  }
}

double LeapSecondModel::periodicTerm(double t) const {
  double m = m_m0 + m_m1 * t;
  double e = m + m_eb * std::sin(m);
  return m_k * std::sin(e);
}

double LeapSecondModel::tdbFromTdt(double tdt) const {
  return tdt + periodicTerm(tdt);
}

double LeapSecondModel::tdtFromTdb(double tdb) const {
  // TDB = TDT + term(TDT) has no closed inverse, so TDT is found by repeated substitution starting
  // from TDB. Each pass shrinks the error by roughly K times M1, so three passes suffice while
  // that product is small.
  double tdt = tdb - periodicTerm(tdb);
  tdt = tdb - periodicTerm(tdt);
  return tdb - periodicTerm(tdt);
}

}
