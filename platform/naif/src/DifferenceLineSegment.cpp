/*
 * Evaluates position and velocity from modified difference records. The constructor checks the
 * segment's layout and keeps the final epochs in memory; state() picks a record by them, fetches
 * it through the cache and sums its differences with weights built by recurrence.
 */
#include "DifferenceLineSegment.h"

#include <algorithm>
#include <array>

#include "DafFile.h"
#include "SegmentData.h"
#include "ToolkitError.h"

namespace TaviNaif {

namespace {

const int Type1TableSize = 15;
const int LargestTableSize = 25;

}

DifferenceLineSegment::DifferenceLineSegment(DafFile &file, int type, int begin, int end, const std::string &name)
    : m_file(file), m_name(name), m_begin(begin), m_tableSize(Type1TableSize), m_recordSize(0) {
  int size = end - begin + 1;
  int trailer = type == 21 ? 2 : 1;
  if (size < trailer) {
    SegmentData::refuse(file, name, "it is shorter than its record count");
  }
  std::vector<double> last = SegmentData::words(file, end - trailer + 1, trailer);
  if (type == 21) {
    m_tableSize = SegmentData::count(last[0]);
    if (m_tableSize > LargestTableSize) {
      throw ToolkitError("SPICE(DIFFLINETOOLARGE)",
                         "The segment [" + name + "] of the SPK file [" + file.path() + "] has difference tables of " +
                             std::to_string(m_tableSize) + " entries; at most " + std::to_string(LargestTableSize) +
                             " are read.");
    }
  }
  // A record holds the reference epoch, the step sizes (one table), 6 reference values, three
  // difference tables, the table order and 3 integration orders: 4 * 15 + 11 = 71 words for type
  // 1.
  m_recordSize = 4 * m_tableSize + 11;
  int count = SegmentData::count(last[static_cast<size_t>(trailer - 1)]);
  if (m_tableSize < 1 || count < 1 ||
      static_cast<long long>(count) * (m_recordSize + 1) + count / 100 + trailer != size) {
    SegmentData::refuse(file, name, "its record count " + std::to_string(count) + " does not match its " + std::to_string(size) +
                           " words");
  }
  m_finalEpochs = SegmentData::words(file, begin + count * m_recordSize, count);
}


// The record is the first whose final epoch is not before the time. With
// the step sizes G, Δ = t - tL and the work arrays of the integrator, the
// position and velocity are the reference state plus the integrated
// differences.
void DifferenceLineSegment::state(double et, double result[6]) {
  auto found = std::lower_bound(m_finalEpochs.begin(), m_finalEpochs.end(), et);
  // A time after the last final epoch uses the last record.
  int index = found == m_finalEpochs.end() ? static_cast<int>(m_finalEpochs.size()) - 1
                                           : static_cast<int>(found - m_finalEpochs.begin());
  const double *data = m_records.record(m_file, m_begin, m_recordSize, index);
  const double *g = data;  // g[j] is G(j), 1-based.
  const double *reference = data + 1 + m_tableSize;
  const double *differences = reference + 6;
  int order = SegmentData::count(differences[3 * m_tableSize]);
  // These limits keep the indices below inside the arrays: with a table of 25 the order is at most
  // 27, the last of the 28 slots of w.
  if (order < 2 || order - 2 > m_tableSize) {
    SegmentData::refuse(m_file, m_name, "record " + std::to_string(index + 1) + " has a table order of " + std::to_string(order));
  }
  int integrationOrder[3];
  for (int c = 0; c < 3; ++c) {
    integrationOrder[c] = SegmentData::count(differences[3 * m_tableSize + 1 + c]);
    // The position sum reads w up to the integration order plus one, which must not exceed the
    // entries filled up to order.
    if (integrationOrder[c] < 0 || integrationOrder[c] > m_tableSize || integrationOrder[c] + 1 > order) {
      SegmentData::refuse(m_file, m_name, "record " + std::to_string(index + 1) + " has an integration order of " +
                                 std::to_string(integrationOrder[c]) + " for a table order of " +
                                 std::to_string(order));
    }
  }
  double delta = et - data[0];
  std::array<double, LargestTableSize + 3> f{}, c{}, w{};
  for (int j = 1; j <= order - 2; ++j) {
    double tau = j == 1 ? delta : delta + g[j - 1];
    f[static_cast<size_t>(j)] = tau / g[j];
    c[static_cast<size_t>(j)] = delta / g[j];
  }
  for (int k = 1; k <= order; ++k) {
    w[static_cast<size_t>(k)] = 1.0 / k;
  }
  auto pass = [&](int s, int last) {
    // j must rise, because each entry uses the one before it as already updated in this pass.
    for (int j = 1; j <= last; ++j) {
      size_t at = static_cast<size_t>(s + j);
      w[at] = f[static_cast<size_t>(j)] * w[at - 1] - c[static_cast<size_t>(j)] * w[at];
    }
  };
  // Each pass starts one slot lower and reaches up to w[order]: for order 4, the first changes
  // w[4] and the second w[3] and w[4].
  for (int p = 1; p <= order - 2; ++p) {
    pass(order - p, p);
  }
  for (int component = 0; component < 3; ++component) {
    const double *d = differences + component * m_tableSize - 1;  // d[j] is D(j), 1-based.
    double sum = 0.0;
    for (int j = 1; j <= integrationOrder[component]; ++j) {
      sum += d[j] * w[static_cast<size_t>(j + 1)];
    }
    // The reference state alternates position and velocity for each axis. With order 2 and one
    // difference d, w[2] is 1/2, which gives position + delta * velocity + d * delta² / 2.
    result[component] = reference[2 * component] + delta * (reference[2 * component + 1] + delta * sum);
  }
  // This last pass turns the position weights into velocity weights in place, so it must follow
  // the position loop.
  pass(1, order - 2);
  for (int component = 0; component < 3; ++component) {
    const double *d = differences + component * m_tableSize - 1;
    double sum = 0.0;
    for (int j = 1; j <= integrationOrder[component]; ++j) {
      sum += d[j] * w[static_cast<size_t>(j)];
    }
    result[component + 3] = reference[2 * component + 1] + delta * sum;
  }
}

}
