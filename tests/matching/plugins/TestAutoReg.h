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

    /**
     * A registrar whose search and sub-pixel step end as its template's
     * Algorithm group says: Status, the registered position as SampleOffset
     * and LineOffset from the search chip's tack pixel, the fit (Fit) and
     * the sub-pixel movements (SampleMovement, LineMovement); the pattern
     * checks before the step are the engine's own. The widgets' tests get
     * every outcome from it with values they choose.
     */
    class ScriptedAutoReg : public AutoReg {
      public:
        explicit ScriptedAutoReg(Pvl &templatePvl) : AutoReg(templatePvl) {}
        QString AlgorithmName() const override { return "Scripted"; }
        double IdealFit() const override { return 1.0; }
        double MatchAlgorithm(Chip &, Chip &) override;
        int Registration(Chip &sChip, Chip &pChip, Chip &fChip, int startSamp, int startLine,
                         int endSamp, int endLine, int bestSamp, int bestLine) override;
    };
  }
}

#endif
