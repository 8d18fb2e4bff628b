/*
 * Gives the pointing of a segment at a clock time from its time-tagged quaternion records. The
 * constructor checks the word count and keeps all tags and interval starts in memory, while the
 * records themselves are read from the file when needed. A request first finds its interval, then
 * either takes a record as it stands or interpolates between two neighbours. The last pair used is
 * kept, so a run of requests between the same two tags reads the file once.
 */
#include "InterpolatedPointingSegment.h"

#include <algorithm>
#include <cmath>

#include "DafFile.h"
#include "SegmentData.h"

namespace TaviNaif {

InterpolatedPointingSegment::InterpolatedPointingSegment(DafFile &file, bool angularVelocity, int begin, int end,
                                                         const std::string &name)
    : m_file(file), m_begin(begin), m_recordSize(angularVelocity ? 7 : 4), m_pairLow(-1), m_pairAngle(0.0) {
  int size = end - begin + 1;
  if (size < 2) {
    SegmentData::refuse(file, name, "it is shorter than its counts");
  }
  std::vector<double> counts = SegmentData::words(file, end - 1, 2);
  int intervals = SegmentData::count(counts[0]), records = SegmentData::count(counts[1]);
  // The words are the records, the tags, a directory word per 100 tags after the first 100, the
  // interval starts with a like directory, and the two counts. With 250 records of 7 words and 3
  // intervals that is 1750 + 250 + 2 + 3 + 0 + 2 = 2007.
  if (records < 1 || intervals < 1 || intervals > records ||
      static_cast<long long>(records) * (m_recordSize + 1) + (records - 1) / 100 + intervals + (intervals - 1) / 100 +
              2 !=
          size) {
    SegmentData::refuse(file, name, "its " + std::to_string(records) + " records and " + std::to_string(intervals) +
                           " intervals do not match its " + std::to_string(size) + " words");
  }
  m_tags = SegmentData::words(file, begin + records * m_recordSize, records);
  m_starts = SegmentData::words(file, begin + records * m_recordSize + records + (records - 1) / 100, intervals);
  for (double start : m_starts) {
    auto tag = std::lower_bound(m_tags.begin(), m_tags.end(), start);
    // The match must be exact, since an interval is handled from here on by the index of its first
    // tag.
    if (tag == m_tags.end() || *tag != start) {
      SegmentData::refuse(file, name, "an interval starts at " + std::to_string(start) + ", which is not one of its time tags");
    }
    m_firstTags.push_back(static_cast<size_t>(tag - m_tags.begin()));
  }
}

size_t InterpolatedPointingSegment::firstTagOf(size_t interval) const {
  return m_firstTags[interval];
}

size_t InterpolatedPointingSegment::lastTagOf(size_t interval) const {
  // With 10 tags and intervals that start at tags 0 and 6, the first ends at tag 5 and the second
  // at tag 9.
  return interval + 1 < m_starts.size() ? firstTagOf(interval + 1) - 1 : m_tags.size() - 1;
}

void InterpolatedPointingSegment::record(size_t index, double data[7]) {
  int first = m_begin + static_cast<int>(index) * m_recordSize;
  // Records of 4 words hold no angular velocity; the zeros then stand in for it.
  std::fill(data, data + 7, 0.0);
  m_file.read(first, first + m_recordSize - 1, data);
}

void InterpolatedPointingSegment::fill(size_t index, double ticks, Pointing &result) {
  double data[7];
  record(index, data);
  result.cmatrix = Matrix3::ofQuaternion(data);
  std::copy(data + 4, data + 7, result.angularVelocity);
  result.clock = ticks;
}

void InterpolatedPointingSegment::loadPair(size_t low) {
  if (m_pairLow == static_cast<long>(low)) {
    return;
  }
  // Both records are read before any member changes, so a read that throws leaves the kept pair
  // whole.
  double first[7], second[7];
  record(low, first);
  record(low + 1, second);
  m_pairStart = Matrix3::ofQuaternion(first);
  (Matrix3::ofQuaternion(second).transposed() * m_pairStart).axisAndAngle(m_pairAxis, m_pairAngle);
  std::copy(first + 4, first + 7, m_pairRates[0]);
  std::copy(second + 4, second + 7, m_pairRates[1]);
  m_pairLow = static_cast<long>(low);
}

// Between tags t1 < t < t2 of one interval, with f = (t - t1)/(t2 - t1):
// C = C1 R(axis, f angle)^T where R(axis, angle) = C2^T C1. Outside the
// intervals only an interval end within the tolerance is taken, as it is.
bool InterpolatedPointingSegment::pointing(double ticks, double tolerance, Pointing &result) {
  // The last interval that starts at or before the time, or -1 when the time precedes them all.
  long interval = static_cast<long>(std::upper_bound(m_starts.begin(), m_starts.end(), ticks) - m_starts.begin()) - 1;
  if (interval >= 0 && ticks <= m_tags[lastTagOf(static_cast<size_t>(interval))]) {
    // A time that is no tag itself lies before the interval's last tag, so low + 1 belongs to the
    // same interval.
    size_t low = static_cast<size_t>(std::upper_bound(m_tags.begin(), m_tags.end(), ticks) - m_tags.begin()) - 1;
    if (m_tags[low] == ticks) {
      fill(low, ticks, result);
      return true;
    }
    loadPair(low);
    double fraction = (ticks - m_tags[low]) / (m_tags[low + 1] - m_tags[low]);
    // A fraction of 0 gives C1, and a fraction of 1 would give C1 (C2^T C1)^T = C2, so the turn
    // joins both records without a jump.
    result.cmatrix = m_pairStart * Matrix3::vectorRotation(m_pairAxis, fraction * m_pairAngle).transposed();
    for (int i = 0; i < 3; ++i) {
      result.angularVelocity[i] = (1.0 - fraction) * m_pairRates[0][i] + fraction * m_pairRates[1][i];
    }
    result.clock = ticks;
    return true;
  }
  bool found = false;
  double best = tolerance;
  size_t choice = 0;
  if (interval >= 0) {
    size_t end = lastTagOf(static_cast<size_t>(interval));
    if (ticks - m_tags[end] <= best) {
      best = ticks - m_tags[end];
      choice = end;
      found = true;
    }
  }
  if (interval + 1 < static_cast<long>(m_starts.size())) {
    size_t start = firstTagOf(static_cast<size_t>(interval + 1));
    // The limit is by now the distance to the earlier end if that was taken, so the nearer end
    // wins and a tie goes to the later start. Between 100 and 110 with a tolerance of 6, time 103
    // takes 100 and time 105 takes 110.
    if (m_tags[start] - ticks <= best) {
      choice = start;
      found = true;
    }
  }
  if (found) {
    // The clock returned is the tag's own time, not the one asked for.
    fill(choice, m_tags[choice], result);
  }
  return found;
}

}
