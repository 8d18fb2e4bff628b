#ifndef InterpolatedPointingSegment_h
#define InterpolatedPointingSegment_h

#include "CkSegment.h"

namespace TaviNaif {

// CK type 3: pointing at time tags, interpolated within interpolation
// intervals as a turn about a fixed axis at a constant rate between two
// neighbouring tags (and the angular velocity linearly), never across the
// gap between two intervals.
class InterpolatedPointingSegment : public CkSegment {
 public:
  InterpolatedPointingSegment(DafFile &file, bool angularVelocity, int begin, int end, const std::string &name);

  bool pointing(double ticks, double tolerance, Pointing &result) override;

 private:
  // The first and last tag indices of an interpolation interval.
  size_t firstTagOf(size_t interval) const;
  size_t lastTagOf(size_t interval) const;
  void record(size_t index, double data[7]);
  void fill(size_t index, double ticks, Pointing &result);
  // Reads the tags low and low + 1 and the turn between them, unless they
  // are the pair read last.
  void loadPair(size_t low);

  DafFile &m_file;
  int m_begin;
  int m_recordSize;
  std::vector<double> m_tags;
  std::vector<double> m_starts;
  // The index of each interval's first tag.
  std::vector<size_t> m_firstTags;
  // The pair of tags interpolated last: the first one's C-matrix, the turn
  // to the second, and both angular velocities.
  long m_pairLow;
  Matrix3 m_pairStart;
  double m_pairAxis[3];
  double m_pairAngle;
  double m_pairRates[2][3];
};

}

#endif
