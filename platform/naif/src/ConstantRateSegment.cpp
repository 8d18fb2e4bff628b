/*
 * Finds the interval that covers a clock time and turns the pointing at its start by a constant
 * angular velocity for the time elapsed. The constructor derives the interval count from the
 * segment's size and keeps all start and stop times in memory. Each request then reads just one
 * record from the file.
 */
#include "ConstantRateSegment.h"

#include <algorithm>
#include <cmath>

#include "DafFile.h"
#include "SegmentData.h"

namespace TaviNaif {

namespace {

// Four quaternion words, three of angular velocity and one of seconds per tick.
const int RecordSize = 8;

}

ConstantRateSegment::ConstantRateSegment(DafFile &file, int begin, int end, const std::string &name)
    : m_file(file), m_begin(begin) {
  int size = end - begin + 1;
  // A segment of n intervals has 10n words plus one directory word per full hundred before the
  // last interval. This inverts that: 2012 words give 201201 / 1001 = 201. The next line
  // recomputes the size exactly, so a rounded misfit is refused.
  int count = static_cast<int>(std::lround((100.0 * size + 1.0) / 1001.0));
  if (count < 1 || 10LL * count + (count - 1) / 100 != size) {
    SegmentData::refuse(file, name, "its " + std::to_string(size) + " words are no whole number of intervals");
  }
  m_starts = SegmentData::words(file, begin + RecordSize * count, count);
  m_stops = SegmentData::words(file, begin + (RecordSize + 1) * count, count);
}

// A time inside an interval (an end shared with the next interval belongs
// to the next) is used as it is; one outside every interval moves to the
// nearest interval end within the tolerance.
bool ConstantRateSegment::pointing(double ticks, double tolerance, Pointing &result) {
  // The last interval starting at or before the time, or -1 when the time precedes them all.
  long interval = static_cast<long>(std::upper_bound(m_starts.begin(), m_starts.end(), ticks) - m_starts.begin()) - 1;
  double at = ticks;
  if (interval < 0 || ticks > m_stops[static_cast<size_t>(interval)]) {
    double best = tolerance;
    bool found = false;
    long choice = 0;
    for (long candidate : {interval, interval + 1}) {
      if (candidate < 0 || candidate >= static_cast<long>(m_starts.size())) {
        continue;
      }
      size_t c = static_cast<size_t>(candidate);
      double end = candidate == interval ? m_stops[c] : m_starts[c];
      // Starting from the tolerance, <= accepts an end exactly that far away, and in a gap it
      // gives a tie to the start of the later interval.
      if (std::fabs(end - ticks) <= best) {
        best = std::fabs(end - ticks);
        at = end;
        choice = candidate;
        found = true;
      }
    }
    if (!found) {
      return false;
    }
    interval = choice;
  }
  double record[RecordSize];
  int first = m_begin + static_cast<int>(interval) * RecordSize;
  m_file.read(first, first + RecordSize - 1, record);
  const double *av = record + 4;
  double seconds = (at - m_starts[static_cast<size_t>(interval)]) * record[7];
  double rate = std::sqrt(av[0] * av[0] + av[1] * av[1] + av[2] * av[2]);
  // The transpose applies the inverse turn to base coordinates before the start pointing.
  result.cmatrix = Matrix3::ofQuaternion(record) * Matrix3::vectorRotation(av, rate * seconds).transposed();
  for (int i = 0; i < 3; ++i) {
    result.angularVelocity[i] = av[i];
  }
  result.clock = at;
  return true;
}

}
