#ifndef InterpolatedStateSegment_h
#define InterpolatedStateSegment_h

#include <vector>

#include "SpkSegment.h"

namespace TaviNaif {

// SPK types 8, 9, 12 and 13: discrete states interpolated over a window of
// neighbouring states. Types 8 and 9 fit a Lagrange polynomial to each of
// the six components; types 12 and 13 fit a Hermite polynomial to each
// position and its velocity. Types 8 and 12 have equal steps (first epoch
// and step stored), types 9 and 13 an epoch per state.
class InterpolatedStateSegment : public SpkSegment {
 public:
  InterpolatedStateSegment(DafFile &file, int type, int begin, int end, const std::string &name);

  void state(double et, double result[6]) override;

 private:
  int firstOfWindow(double et) const;
  int firstOfEqualStepWindow(double et) const;
  int firstOfUnequalStepWindow(double et) const;
  void loadWindow(int first);

  DafFile &m_file;
  int m_begin;
  bool m_hermite;
  bool m_equalSteps;
  int m_count;
  // The window holds m_span + 1 states.
  int m_span;
  double m_firstEpoch;
  double m_step;
  std::vector<double> m_epochs;
  int m_windowFirst;
  std::vector<double> m_windowEpochs;
  std::vector<double> m_windowStates;
};

}

#endif
