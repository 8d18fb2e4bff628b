#include "MultivariateStatistics.h"

#include "IException.h"

namespace Tavi {

  MultivariateStatistics::MultivariateStatistics() {
    Reset();
  }

  MultivariateStatistics::~MultivariateStatistics() = default;

  void MultivariateStatistics::Reset() {
    m_xStatistics.Reset();
    m_yStatistics.Reset();
    m_sumXY = 0.0;
    m_validPixels = 0;
    m_invalidPixels = 0;
    m_totalPixels = 0;
  }

  /**
   * The sums and counts of both sides stay in locals over the loop: the
   * compiler cannot know that the arrays do not overlap the fields.
   */
  void MultivariateStatistics::AddData(const double *x, const double *y, unsigned int count) {
    Statistics::Accumulator xStatistics(m_xStatistics);
    Statistics::Accumulator yStatistics(m_yStatistics);
    double sumXY = m_sumXY;
    qint64 validPixels = m_validPixels;
    for (unsigned int i = 0; i < count; i++) {
      if (isValidPair(x[i], y[i])) {
        xStatistics.add(x[i]);
        yStatistics.add(y[i]);
        sumXY += x[i] * y[i];
        validPixels++;
      }
    }
    xStatistics.store(m_xStatistics);
    yStatistics.store(m_yStatistics);
    m_sumXY = sumXY;
    m_invalidPixels += qint64(count) - (validPixels - m_validPixels);
    m_validPixels = validPixels;
    m_totalPixels += count;
  }

  //! Adds the same pair count times.
  void MultivariateStatistics::AddData(double x, double y, unsigned int count) {
    m_totalPixels += count;
    if (isValidPair(x, y)) {
      m_sumXY += count * (x * y);
      m_validPixels += count;
      for (unsigned int i = 0; i < count; i++) {
        m_xStatistics.AddData(x);
        m_yStatistics.AddData(y);
      }
    }
    else {
      m_invalidPixels += count;
    }
  }

  /**
   * Removing sets the removed flags of both accumulators, so the extremes of
   * X() and Y() refuse to answer afterwards.
   */
  void MultivariateStatistics::RemoveData(const double *x, const double *y, unsigned int count) {
    for (unsigned int i = 0; i < count; i++) {
      m_totalPixels--;
      if (isValidPair(x[i], y[i])) {
        m_xStatistics.RemoveData(x[i]);
        m_yStatistics.RemoveData(y[i]);
        m_sumXY -= x[i] * y[i];
        m_validPixels--;
      }
      else {
        m_invalidPixels--;
      }
    }

    if (m_totalPixels < 0) {
      throw IException(IException::ProgrammerError,
                       "You are removing non-existant data in [MultivariateStatistics::RemoveData]",
                       TAVI_FILEINFO);
    }
  }

  //! The sample covariance, divided by n - 1.
  double MultivariateStatistics::Covariance() const {
    if (m_validPixels <= 1) return Null;
    double xMean = m_xStatistics.Average();
    double yMean = m_yStatistics.Average();
    double n = double(m_validPixels);
    double covariance = m_sumXY - yMean * m_xStatistics.Sum() - xMean * m_yStatistics.Sum() +
                        xMean * yMean * n;
    return covariance / (n - 1.0);
  }

  //! Null where it is not defined: fewer than two pairs, or a constant x or y.
  double MultivariateStatistics::Correlation() const {
    if (m_validPixels <= 1) return Null;
    double covariance = Covariance();
    double xDeviation = m_xStatistics.StandardDeviation();
    double yDeviation = m_yStatistics.StandardDeviation();
    if (covariance == Null || xDeviation == Null || yDeviation == Null ||
        xDeviation == 0.0 || yDeviation == 0.0) {
      return Null;
    }
    return covariance / (xDeviation * yDeviation);
  }

  //! The intercept a and slope b of the least-squares line y = a + b x.
  void MultivariateStatistics::LinearRegression(double &a, double &b) const {
    double n = double(m_validPixels);
    double sumX = m_xStatistics.Sum();
    double sumY = m_yStatistics.Sum();
    double sumXSquares = m_xStatistics.SumSquare();
    double denominator = n * sumXSquares - sumX * sumX;
    if (denominator == 0.0) {
      throw IException(IException::ProgrammerError,
                       "Unable to compute linear regression in Multivariate Statistics",
                       TAVI_FILEINFO);
    }
    a = (sumY * sumXSquares - sumX * m_sumXY) / denominator;
    b = (n * m_sumXY - sumX * sumY) / denominator;
  }
}
