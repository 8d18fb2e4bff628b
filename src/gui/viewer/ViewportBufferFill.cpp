/*
 * Tracks a fill with two row counters that start at the rectangle's top and are both measured
 * against its bottom edge. The caller advances the request counter, while rowReceived advances the
 * read counter. A row must be counted as requested before rowOutstanding can accept its reply.
 */
#include "ViewportBufferFill.h"

#include <algorithm>

namespace Tavi {
  ViewportBufferFill::ViewportBufferFill(const QRect &rect, const int &xCubeOffset,
                                         const double &xScale, const int &yCubeOffset,
                                         const double &yScale, const QPoint &topLeftPixel)
      : m_readPosition(rect.top()), m_requestPosition(rect.top()), m_rect(rect),
        m_topLeftPixel(topLeftPixel), m_xCubeOffset(xCubeOffset), m_xScale(xScale),
        m_yCubeOffset(yCubeOffset), m_yScale(yScale) {
  }


  ViewportBufferFill::~ViewportBufferFill() {
  }


  void ViewportBufferFill::stop() {
    // Rows already requested stay inside the rectangle, so doneReading still waits for them; with
    // none in flight it is true at once.
    m_rect.setBottom(m_requestPosition - 1);
  }


  bool ViewportBufferFill::shouldRequestMore() const {
    return m_requestPosition <= m_rect.bottom();
  }


  bool ViewportBufferFill::doneReading() const {
    return m_readPosition > m_rect.bottom();
  }


  bool ViewportBufferFill::shouldPaint(int &paintRows) const {
    paintRows = std::min(20, m_rect.height());
    if (m_readPosition % 20 == 0) {
      return true;
    }
    // Lets the last rows be painted even when they don't end on a multiple of 20.
    return doneReading();
  }


  int ViewportBufferFill::cubeLine(int y) const {
    return (int)((y + m_yCubeOffset) / m_yScale + 0.5);
  }


  double ViewportBufferFill::cubeSample(int x) const {
    return (x + m_xCubeOffset) / m_xScale;
  }


  const std::vector<int> &ViewportBufferFill::columnSamples() const {
    if (m_columnSamples.empty()) {
      // An empty rectangle can have a negative width, which reserve would take as a huge size.
      m_columnSamples.reserve(std::max(0, m_rect.width()));
      for (int x = m_rect.left(); x <= m_rect.right(); x++) {
        m_columnSamples.push_back((int)(cubeSample(x) + 0.5));
      }
    }
    return m_columnSamples;
  }


  bool ViewportBufferFill::rowOutstanding(int y) const {
    return y >= m_readPosition && y < m_requestPosition &&
           std::find(m_receivedAhead.begin(), m_receivedAhead.end(), y) == m_receivedAhead.end();
  }


  void ViewportBufferFill::rowReceived(int y) {
    if (y != m_readPosition) {
      m_receivedAhead.push_back(y);
      return;
    }
    // If rows 5 and 6 were requested and 6 came first, the arrival of 5 moves the position to 7.
    m_readPosition++;
    auto next = std::find(m_receivedAhead.begin(), m_receivedAhead.end(), m_readPosition);
    while (next != m_receivedAhead.end()) {
      m_receivedAhead.erase(next);
      m_readPosition++;
      next = std::find(m_receivedAhead.begin(), m_receivedAhead.end(), m_readPosition);
    }
  }
}
