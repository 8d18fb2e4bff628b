#ifndef Parabola_h
#define Parabola_h

#include "BasisFunction.h"

namespace Tavi {
  /** The parabola c0 + c1 x + c2 x² of one variable. */
  class Parabola : public BasisFunction {
    public:
      explicit Parabola(const QString &name = "Parabola");
      ~Parabola() override;

      void Expand(const std::vector<double> &vars) override;
  };
}

#endif
