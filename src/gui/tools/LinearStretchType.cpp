#include "LinearStretchType.h"

#include <algorithm>

#include <QLineEdit>

namespace Tavi {
  LinearStretchType::LinearStretchType(const Histogram &histogram, const Stretch &stretch,
                                       const QString &name, const QColor &color)
      : StartEndStretchType(histogram, stretch, name, color, "Min DN", "Max DN", QString(),
                            QString()) {
    setStretch(stretch);
  }


  LinearStretchType::~LinearStretchType() {
  }


  Stretch LinearStretchType::getStretch() {
    return StartEndStretchType::getStretch();
  }


  /**
   * A stretch of fewer than two pairs gives way to the histogram's best
   * range, widened by a bin on either side when it is not increasing;
   * otherwise the smaller of the first two inputs goes to 0 and the larger
   * to 255.
   */
  void LinearStretchType::setStretch(Stretch stretch) {
    Stretch candidate;
    if (stretch.PairCount() < 2) {
      double lo = m_cubeHist.BestMinimum(99.5);
      double hi = m_cubeHist.BestMaximum(99.5);
      if (lo >= hi) {
        lo -= m_cubeHist.BinSize();
        hi += m_cubeHist.BinSize();
      }
      candidate.AddPair(lo, 0.0);
      candidate.AddPair(hi, 255.0);
    }
    else {
      const double a = stretch.Input(0);
      const double b = stretch.Input(1);
      candidate.AddPair(std::min(a, b), 0.0);
      candidate.AddPair(std::max(a, b), 255.0);
    }
    adoptStretch(candidate, candidate.Input(0), candidate.Input(1));
  }


  Stretch LinearStretchType::startCandidate() {
    Stretch candidate;
    candidate.AddPair(fieldValue(m_startEdit), 0.0);
    candidate.AddPair(m_stretch.Input(1), 255.0);
    return candidate;
  }


  Stretch LinearStretchType::endCandidate() {
    Stretch candidate;
    candidate.AddPair(m_stretch.Input(0), 0.0);
    candidate.AddPair(fieldValue(m_endEdit), 255.0);
    return candidate;
  }
}
