#ifndef Average_h
#define Average_h

#include <vector>

#include <QString>

#include "Reduce.h"

namespace Tavi {
  /**
   * Reduction that averages every valid input pixel an output pixel covers,
   * each weighted by the part of it that lies under the output pixel. Where
   * valid input covers too little of an output pixel, it gives the nearest
   * input value (replacement mode "NEAREST") or Null.
   */
  class Average : public Reduce {
    public:
      //! validFraction: the part of an output pixel valid input must cover for an average.
      Average(Cube *inCube, const double sampleScale, const double lineScale,
              const double validFraction, const QString &replacementMode);

      //! Fills the next output line.
      void operator()(Buffer &out) const;

    private:
      void startRun() const;
      void endBand() const;
      //! Spreads the portal's line over the output samples, a share going to the next line.
      void spreadLine(double thisLineShare, double nextLineShare) const;
      void addTo(int j, double value, double weight, double thisLineShare,
                 double nextLineShare) const;

      double mdValidPer;
      QString msReplaceMode;
      mutable std::vector<double> mdIncTab;
      mutable std::vector<double> mdSum;
      mutable std::vector<double> mdNpts;
      mutable std::vector<double> mdSum2;
      mutable std::vector<double> mdNpts2;
  };
}

#endif
