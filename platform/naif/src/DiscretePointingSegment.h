#ifndef DiscretePointingSegment_h
#define DiscretePointingSegment_h

#include "CkSegment.h"

namespace TaviNaif {

// CK type 1: pointing (and angular velocity, when the segment has it) at
// discrete time tags; a request gets the tag nearest to it, if that lies
// within the tolerance.
class DiscretePointingSegment : public CkSegment {
 public:
  DiscretePointingSegment(DafFile &file, bool angularVelocity, int begin, int end, const std::string &name);

  bool pointing(double ticks, double tolerance, Pointing &result) override;

 private:
  DafFile &m_file;
  int m_begin;
  int m_recordSize;
  std::vector<double> m_tags;
};

}

#endif
