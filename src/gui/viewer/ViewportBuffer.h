#ifndef ViewportBuffer_h
#define ViewportBuffer_h

#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

#include <QList>
#include <QObject>
#include <QRect>

#include "IException.h"

namespace Tavi {
  class Brick;
  class CubeDataThread;
  class CubeViewport;
  class ViewportBufferAction;
  class ViewportBufferFill;
  class ViewportBufferTransform;

  /**
   * The values of one cube band for exactly the viewport pixels that show
   * the cube, as doubles: line i of the buffer is viewport row top + i of
   * the bounding rectangle, value j its column left + j. A cube viewport
   * owns one buffer per shown band.
   *
   * The buffer never reads the cube: every change of what is visible
   * (band, zoom, scroll, resize, edits) becomes a short queue of actions.
   * Transforms move or resize the values in place, fills ask the cube data
   * thread for one cube line per viewport row (two requests in flight) and
   * a stretch action tells the viewport to restretch once the data queued
   * before it has arrived. The queue keeps what it can of the loaded data
   * and falls back to a full reload when nothing would be kept.
   *
   * Threads and ownership: everything here runs on the GUI thread. The data
   * thread receives ReadCube and DoneWithData as queued calls and answers
   * with ReadReady, which arrives here as a queued DataReady; a brick handed
   * to DataReady belongs to the data thread and stays valid until
   * DoneWithData is sent for it, which happens on every path on which the
   * buffer took a reply, failures included. Requests name the buffer itself
   * as the requester. A buffer destroyed with replies still owed leaves them
   * to a ledger kept per data thread, which releases each brick as it comes
   * back; until the last one has, the buffer's memory is not given back, so
   * that no new buffer can take its address and the replies of its
   * predecessor.
   */
  class ViewportBuffer final : public QObject {
      Q_OBJECT

    public:
      ViewportBuffer(CubeViewport *viewport, CubeDataThread *dataThread, int cubeId);
      ~ViewportBuffer() override;

      static void *operator new(std::size_t size);
      //! Keeps the memory of a buffer that is owed replies until they have come back.
      static void operator delete(void *buffer);

      const std::vector<double> &getLine(int line);

      void resizedViewport();
      void pan(int deltaX, int deltaY);
      void scaleChanged();

      void fillBuffer(QRect rect);
      void fillBuffer(QRect rect, const Brick *data);

      QRect bufferXYRect();

      void setBand(int band);
      int getBand() const {
        return m_band;
      }

      void enable(bool enabled);
      bool enabled() const {
        return m_enabled;
      }

      double currentProgress();
      double totalUnfilledArea();

      bool working();
      bool hasEntireCube();

      void addStretchAction();

    public slots:
      void DataReady(void *requester, int cubeId, const Tavi::Brick *brick);
      /**
       * Raises, once for the buffer, the error of a read that failed, for
       * the application object to show; the pixels not read show as Null.
       */
      void ReadFailed(void *requester, int cubeId, const Tavi::IException &error);

    signals:
      void ReadCube(int cubeId, int startSample, int startLine, int endSample, int endLine,
                    int band, void *caller);
      void DoneWithData(int cubeId, const Tavi::Brick *brick);

    private:
      ViewportBuffer(const ViewportBuffer &) = delete;
      ViewportBuffer &operator=(const ViewportBuffer &) = delete;

      QRect getXYBoundingRect();
      QList<double> getSampLineBoundingRect();
      void updateBoundingRects();

      void enqueueAction(ViewportBufferAction *action);
      void enqueueTransform(int translationX, int translationY, int width, int height,
                            bool resizeFirst);
      void doQueuedActions();
      void doTransformAction(ViewportBufferTransform *action);
      void doStretchAction();
      void startFillAction(ViewportBufferFill *action);
      ViewportBufferFill *createViewportBufferFill(QRect rect, bool useOldY);
      void requestCubeLine(ViewportBufferFill *fill);
      void storeReply(ViewportBufferFill *fill, const Brick *brick);

      bool reinitializeActionExists();
      bool actionsPreserveData();
      void reinitialize();

      void resizeBuffer(unsigned int width, unsigned int height);
      void shiftBuffer(int deltaX, int deltaY);
      void releaseBrick(int cubeId, const Brick *brick);

      CubeViewport *m_viewport;
      int m_cubeId;
      CubeDataThread *m_dataThread;
      int m_band;
      bool m_enabled;
      std::vector<std::vector<double>> m_buffer;
      bool m_bufferInitialized;
      QRect m_XYBoundingRect;
      QRect m_oldXYBoundingRect;
      QList<double> m_sampLineBoundingRect;
      QList<double> m_oldSampLineBoundingRect;
      int m_viewportHeight;
      int m_oldViewportHeight;
      int m_vertScrollBarPos;
      int m_oldVertScrollBarPos;
      bool m_initialStretchDone;
      double m_requestedFillArea;
      std::deque<std::unique_ptr<ViewportBufferAction>> m_actions;
      bool m_bricksOrdered;
      //! Lines asked of the data thread whose replies have not reached DataReady yet.
      int m_repliesOwed;
      //! Whether a failed read has been reported: a damaged file fails line after line.
      bool m_readFailureReported;
  };
}

#endif
