#ifndef ViewportBufferFill_h
#define ViewportBufferFill_h

#include <vector>

#include <QPoint>
#include <QRect>

#include "ViewportBufferAction.h"

namespace Tavi {
  /**
   * Asks for the cube lines of a rectangle of viewport pixels, one viewport
   * row per request, and notes which rows have come back. The offsets and
   * scales are those of the view when the fill was made: they say which
   * cube line and sample each row and column shows, and the top-left pixel
   * says which viewport pixel buffer cell [0][0] stood for then, since the
   * buffer may be moved by transforms queued behind a fill that has started.
   *
   * Rows are requested from the top down (the request position) and count
   * as read (the read position) once every row above has come back. A row
   * that comes back before one above it is kept in a short list of rows
   * received ahead, so that each reply lands in its own row whatever order
   * the data thread answers in.
   */
  class ViewportBufferFill : public ViewportBufferAction {
    public:
      ViewportBufferFill(const QRect &rect, const int &xCubeOffset, const double &xScale,
                         const int &yCubeOffset, const double &yScale,
                         const QPoint &topLeftPixel);
      ~ViewportBufferFill() override;

      ActionType getActionType() const override {
        return fill;
      }

      //! No more requests; the fill ends once the rows already asked for have come back.
      void stop() override;

      bool shouldRequestMore() const;
      bool doneReading() const;
      //! Whether a part of the rows read should be painted now; paintRows gets their count.
      bool shouldPaint(int &paintRows) const;

      //! The cube line that viewport row y shows.
      int cubeLine(int y) const;
      //! The cube sample coordinate that viewport column x shows.
      double cubeSample(int x) const;
      /**
       * The cube sample number ((int)(cubeSample(x) + 0.5)) of each column
       * of the rectangle, left to right: the same for every row, so worked
       * out once, at the first call. The rectangle's columns never change.
       */
      const std::vector<int> &columnSamples() const;

      //! Whether row y has been asked for and has not come back yet.
      bool rowOutstanding(int y) const;
      //! Row y has come back: it is read, and so are the rows below it that came back before it.
      void rowReceived(int y);

      void incRequestPosition() {
        m_requestPosition++;
      }

      int getReadPosition() const {
        return m_readPosition;
      }
      int getRequestPosition() const {
        return m_requestPosition;
      }
      const QRect &getRect() const {
        return m_rect;
      }
      int getXCubeOffset() const {
        return m_xCubeOffset;
      }
      int getYCubeOffset() const {
        return m_yCubeOffset;
      }
      double getXScale() const {
        return m_xScale;
      }
      double getYScale() const {
        return m_yScale;
      }
      int getTopmostPixelPosition() const {
        return m_topLeftPixel.y();
      }
      int getLeftmostPixelPosition() const {
        return m_topLeftPixel.x();
      }

    private:
      int m_readPosition;
      int m_requestPosition;
      QRect m_rect;
      QPoint m_topLeftPixel;
      int m_xCubeOffset;
      double m_xScale;
      int m_yCubeOffset;
      double m_yScale;
      //! Rows below the read position that came back early, in no order.
      std::vector<int> m_receivedAhead;
      mutable std::vector<int> m_columnSamples;
  };
}

#endif
