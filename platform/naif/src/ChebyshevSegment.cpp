#include "ChebyshevSegment.h"

#include <cmath>

#include "DafFile.h"
#include "SegmentData.h"
#include "Polynomials.h"

namespace TaviNaif {

ChebyshevSegment::ChebyshevSegment(DafFile &file, int type, int begin, int end, const std::string &name)
    : m_file(file), m_name(name), m_begin(begin), m_series(type == 3 ? 6 : 3), m_start(0.0), m_length(0.0),
      m_recordSize(0), m_recordCount(0), m_coefficients(0) {
  if (end - begin + 1 < 4) {
    SegmentData::refuse(file, name, "it is shorter than its directory of 4 words");
  }
  double directory[4];
  file.read(end - 3, end, directory);
  m_start = directory[0];
  m_length = directory[1];
  m_recordSize = SegmentData::count(directory[2]);
  m_recordCount = SegmentData::count(directory[3]);
  m_coefficients = (m_recordSize - 2) / m_series;
  // An infinite or undefined start or length would place every time in no record.
  if (!std::isfinite(m_start) || !std::isfinite(m_length) || !(m_length > 0.0) || m_recordCount < 1 || m_coefficients < 1 || m_recordSize != directory[2] ||
      m_recordCount != directory[3] || (m_recordSize - 2) % m_series != 0 ||
      static_cast<long long>(m_recordCount) * m_recordSize + 4 != static_cast<long long>(end) - begin + 1) {
    SegmentData::refuse(file, name, "its directory (start, interval length, record size, record count) does not match its " +
                           std::to_string(end - begin + 1) + " words");
  }
}


// The record whose interval holds the time; the end of the last interval
// belongs to the last record.
void ChebyshevSegment::state(double et, double result[6]) {
  double position = std::floor((et - m_start) / m_length);
  int index = position < 0 ? 0 : (position >= m_recordCount ? m_recordCount - 1 : static_cast<int>(position));
  const double *data = m_records.record(m_file, m_begin, m_recordSize, index);
  double radius = data[1];
  // The time is scaled by the record's half interval: one of no length, or a
  // midpoint or radius of no number, would give a state of NaNs.
  if (!(radius > 0.0) || !std::isfinite(radius) || !std::isfinite(data[0])) {
    SegmentData::refuse(m_file, m_name, "record " + std::to_string(index + 1) +
                                            " has a midpoint or radius that is not finite and positive");
  }
  double s = (et - data[0]) / radius;
  for (int component = 0; component < 3; ++component) {
    double value = 0.0, slope = 0.0;
    Polynomials::chebyshev(data + 2 + component * m_coefficients, m_coefficients, s, value, slope);
    result[component] = value;
    if (m_series == 3) {
      result[component + 3] = slope / radius;
    }
    else {
      Polynomials::chebyshev(data + 2 + (component + 3) * m_coefficients, m_coefficients, s, value, slope);
      result[component + 3] = value;
    }
  }
}

}
