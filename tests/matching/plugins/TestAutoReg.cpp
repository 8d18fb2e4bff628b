// Registration algorithms that exist only for the tests: a Pearson
// correlation (larger is better, a perfect match 1) and a mean absolute
// difference (smaller is better, a perfect match 0), each over the pixel
// pairs whose two values lie in their chips' valid ranges.

#include "TestAutoReg.h"

#include <cmath>

#include "Pvl.h"
#include "SpecialPixel.h"

namespace Tavi {
  namespace Testing {
    namespace {
      bool valid(const Chip &chip, double value) {
        return value >= chip.GetValidMinimum() && value <= chip.GetValidMaximum();
      }
    }


    double PearsonCorrelation::MatchAlgorithm(Chip &pattern, Chip &subsearch) {
      double n = 0.0, sumP = 0.0, sumS = 0.0, sumPP = 0.0, sumSS = 0.0, sumPS = 0.0;
      for (int l = 1; l <= pattern.Lines(); l++) {
        for (int s = 1; s <= pattern.Samples(); s++) {
          const double p = pattern.GetValue(s, l);
          const double q = subsearch.GetValue(s, l);
          if (!valid(pattern, p) || !valid(subsearch, q)) continue;
          n++;
          sumP += p;
          sumS += q;
          sumPP += p * p;
          sumSS += q * q;
          sumPS += p * q;
        }
      }
      if (n < 2.0) return Null;
      const double spreadP = n * sumPP - sumP * sumP;
      const double spreadS = n * sumSS - sumS * sumS;
      if (!(spreadP > 0.0) || !(spreadS > 0.0)) return Null;
      return (n * sumPS - sumP * sumS) / std::sqrt(spreadP * spreadS);
    }


    double MeanAbsoluteDifference::MatchAlgorithm(Chip &pattern, Chip &subsearch) {
      double n = 0.0, sum = 0.0;
      for (int l = 1; l <= pattern.Lines(); l++) {
        for (int s = 1; s <= pattern.Samples(); s++) {
          const double p = pattern.GetValue(s, l);
          const double q = subsearch.GetValue(s, l);
          if (!valid(pattern, p) || !valid(subsearch, q)) continue;
          n++;
          sum += std::fabs(p - q);
        }
      }
      return n > 0.0 ? sum / n : Null;
    }
  }
}

extern "C" Tavi::AutoReg *PearsonCorrelationPlugin(Tavi::Pvl &templatePvl) {
  return new Tavi::Testing::PearsonCorrelation(templatePvl);
}

extern "C" Tavi::AutoReg *MeanAbsoluteDifferencePlugin(Tavi::Pvl &templatePvl) {
  return new Tavi::Testing::MeanAbsoluteDifference(templatePvl);
}

extern "C" Tavi::AutoReg *NothingAutoRegPlugin(Tavi::Pvl &) {
  return nullptr;
}
