#ifndef TestAutoReg_h
#define TestAutoReg_h

#include <QString>

#include "AutoReg.h"

namespace Tavi {
  namespace Testing {
    //! Pearson's correlation of the valid pairs; Null without spread.
    class PearsonCorrelation : public AutoReg {
      public:
        explicit PearsonCorrelation(Pvl &templatePvl) : AutoReg(templatePvl) {}
        QString AlgorithmName() const override { return "PearsonCorrelation"; }
        double IdealFit() const override { return 1.0; }
        double MatchAlgorithm(Chip &pattern, Chip &subsearch) override;
    };

    //! The mean absolute difference of the valid pairs; Null without one.
    class MeanAbsoluteDifference : public AutoReg {
      public:
        explicit MeanAbsoluteDifference(Pvl &templatePvl) : AutoReg(templatePvl) {}
        QString AlgorithmName() const override { return "MeanAbsoluteDifference"; }
        double IdealFit() const override { return 0.0; }
        double MatchAlgorithm(Chip &pattern, Chip &subsearch) override;
    };
  }
}

#endif
