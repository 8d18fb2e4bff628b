#ifndef ConstantRateSegment_h
#define ConstantRateSegment_h

#include "CkSegment.h"

namespace TaviNaif {

// CK type 2: intervals of constant angular velocity, each with its
// pointing at its start and its seconds per tick. There is no trailing
// count: it follows from the segment's size.
class ConstantRateSegment : public CkSegment {
 public:
  ConstantRateSegment(DafFile &file, int begin, int end, const std::string &name);

  bool pointing(double ticks, double tolerance, Pointing &result) override;

 private:
  DafFile &m_file;
  int m_begin;
  std::vector<double> m_starts;
  std::vector<double> m_stops;
};

}

#endif
