#ifndef MultivariateStatistics_h
#define MultivariateStatistics_h

#include "Statistics.h"

namespace Tavi {
  /**
   * Accumulates pairs of values (x, y), such as one pixel in two bands or two
   * images, and reports their covariance, their correlation and the
   * least-squares line y = a + b x. A pair counts only when neither value is
   * a special pixel; its two values then go to two ordinary accumulators,
   * whose valid counts therefore equal the count of valid pairs.
   */
  class MultivariateStatistics {
    public:
      MultivariateStatistics();
      ~MultivariateStatistics();

      void Reset();
      void AddData(const double *x, const double *y, unsigned int count);
      void AddData(double x, double y, unsigned int count);
      void RemoveData(const double *x, const double *y, unsigned int count);

      Statistics X() const { return m_xStatistics; }
      Statistics Y() const { return m_yStatistics; }
      double SumXY() const { return m_sumXY; }
      qint64 ValidPixels() const { return m_validPixels; }
      qint64 InvalidPixels() const { return m_invalidPixels; }
      qint64 TotalPixels() const { return m_totalPixels; }

      double Covariance() const;
      double Correlation() const;
      void LinearRegression(double &a, double &b) const;

    private:
      static bool isValidPair(double x, double y) {
        return x >= Tavi::ValidMinimum && y >= Tavi::ValidMinimum;
      }

      Statistics m_xStatistics;
      Statistics m_yStatistics;
      double m_sumXY;
      qint64 m_validPixels;
      qint64 m_invalidPixels;
      qint64 m_totalPixels;
  };
}

#endif
