#include "InterpolatedStateSegment.h"

#include <algorithm>
#include <cmath>

#include "DafFile.h"
#include "SegmentData.h"
#include "Polynomials.h"
#include "TextTools.h"

namespace TaviNaif {

InterpolatedStateSegment::InterpolatedStateSegment(DafFile &file, int type, int begin, int end,
                                                   const std::string &name)
    : m_file(file), m_begin(begin), m_hermite(type == 12 || type == 13), m_equalSteps(type == 8 || type == 12),
      m_count(0), m_span(0), m_firstEpoch(0.0), m_step(0.0), m_windowFirst(-1) {
  int size = end - begin + 1;
  if (size < 4) {
    SegmentData::refuse(file, name, "it is shorter than its directory");
  }
  std::vector<double> trailer = SegmentData::words(file, end - 1, 2);
  m_span = SegmentData::count(trailer[0]);
  m_count = SegmentData::count(trailer[1]);
  if (m_span < 0) {
    SegmentData::refuse(file, name, "its window word " + TextTools::formatDouble(trailer[0]) + " is no count of states");
  }
  // The word may be as large as an int holds, so the window is counted in 64 bits.
  const long long window = static_cast<long long>(m_span) + 1;
  if (m_count < 1 || window > Polynomials::MaximumNodes || window > m_count) {
    SegmentData::refuse(file, name, "a window of " + std::to_string(window) + " states cannot be taken from " +
                           std::to_string(m_count) + " states");
  }
  long long expected = m_equalSteps ? 6LL * m_count + 4 : 7LL * m_count + (m_count - 1) / 100 + 2;
  if (expected != size) {
    SegmentData::refuse(file, name, "its " + std::to_string(m_count) + " states do not match its " + std::to_string(size) +
                           " words");
  }
  if (m_equalSteps) {
    std::vector<double> spacing = SegmentData::words(file, end - 3, 2);
    m_firstEpoch = spacing[0];
    m_step = spacing[1];
    if (!(m_step > 0.0)) {
      SegmentData::refuse(file, name, "its step is not positive");
    }
    // An infinite or undefined first epoch or step would give every state of
    // a window an epoch of no number.
    if (!std::isfinite(m_firstEpoch) || !std::isfinite(m_step)) {
      SegmentData::refuse(file, name, "its first epoch or its step is not finite");
    }
  }
  else {
    m_epochs = SegmentData::words(file, begin + 6 * m_count, m_count);
    // The window is found by a binary search of the epochs, and interpolation
    // divides by their differences: a repeated epoch or one of no number
    // would give a state of NaNs.
    for (size_t i = 0; i < m_epochs.size(); ++i) {
      if (!std::isfinite(m_epochs[i]) || (i > 0 && !(m_epochs[i] > m_epochs[i - 1]))) {
        SegmentData::refuse(file, name, "its epoch " + std::to_string(i + 1) +
                                            " is not finite or not later than the one before");
      }
    }
  }
}

// The window of m_span + 1 states around the time, pushed inside the
// segment near its ends. With an odd window the time's nearest state is in
// the middle; with an even one the time lies between the two middle states.
int InterpolatedStateSegment::firstOfWindow(double et) const {
  int first = m_equalSteps ? firstOfEqualStepWindow(et) : firstOfUnequalStepWindow(et);
  return std::max(0, std::min(first, m_count - 1 - m_span));
}

int InterpolatedStateSegment::firstOfEqualStepWindow(double et) const {
  double steps = (et - m_firstEpoch) / m_step;
  double limit = static_cast<double>(m_count);
  if (m_span % 2 == 0) {
    double nearest = std::max(-1.0, std::min(limit, std::round(steps)));
    return static_cast<int>(nearest) - m_span / 2;
  }
  double low = std::max(-1.0, std::min(limit, std::trunc(steps)));
  return static_cast<int>(low) - m_span / 2;
}

int InterpolatedStateSegment::firstOfUnequalStepWindow(double et) const {
  int low = static_cast<int>(std::lower_bound(m_epochs.begin(), m_epochs.end(), et) - m_epochs.begin()) - 1;
  if (low < 0) {
    low = 0;
    if (m_span % 2 == 0) {
      return -m_span / 2;
    }
  }
  if (m_span % 2 == 1 || low + 1 >= m_count) {
    return low - m_span / 2;
  }
  size_t l = static_cast<size_t>(low);
  int nearest = (et - m_epochs[l] < m_epochs[l + 1] - et) ? low : low + 1;
  return nearest - m_span / 2;
}

void InterpolatedStateSegment::loadWindow(int first) {
  if (first == m_windowFirst) {
    return;
  }
  int window = m_span + 1;
  m_windowStates.resize(static_cast<size_t>(6 * window));
  int firstWord = m_begin + 6 * first;
  m_file.read(firstWord, firstWord + 6 * window - 1, m_windowStates.data());
  m_windowEpochs.resize(static_cast<size_t>(window));
  for (int i = 0; i < window; ++i) {
    m_windowEpochs[static_cast<size_t>(i)] =
        m_equalSteps ? m_firstEpoch + (first + i) * m_step : m_epochs[static_cast<size_t>(first + i)];
  }
  m_windowFirst = first;
}

void InterpolatedStateSegment::state(double et, double result[6]) {
  loadWindow(firstOfWindow(et));
  int window = m_span + 1;
  const double *x = m_windowEpochs.data();
  const double *states = m_windowStates.data();
  for (int component = 0; component < 3; ++component) {
    if (m_hermite) {
      Polynomials::hermite(x, states + component, states + component + 3, 6, window, et, result[component],
                           result[component + 3]);
    }
    else {
      result[component] = Polynomials::lagrange(x, states + component, 6, window, et);
      result[component + 3] = Polynomials::lagrange(x, states + component + 3, 6, window, et);
    }
  }
}

}
