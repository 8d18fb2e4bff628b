/*
 * Holds the pixel values of the visible part of a cube, one row of doubles per viewport row, and
 * follows pans, resizes, zooms and band changes. Each change first records the new geometry with
 * updateBoundingRects, then queues transforms, fills and stretches that doQueuedActions runs from
 * the head. A fill works asynchronously: requestCubeLine emits ReadCube, DataReady stores the line
 * that comes back, and the last reply removes the fill and resumes the queue. When shifting would
 * keep nothing, reinitialize loads the whole view again. A buffer destroyed with replies
 * outstanding leaves them to a ledger, which returns their bricks.
 */
#include "ViewportBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QHash>
#include <QMetaObject>
#include <QScrollBar>

#include "Brick.h"
#include "Cube.h"
#include "CubeDataThread.h"
#include "CubeViewport.h"
#include "IException.h"
#include "IString.h"
#include "SpecialPixel.h"
#include "ThreadHandOff.h"
#include "ViewportBufferAction.h"
#include "ViewportBufferFill.h"
#include "ViewportBufferStretch.h"
#include "ViewportBufferTransform.h"

namespace Tavi {
  namespace {
    /**
     * The replies still owed to buffers that were destroyed with lines in
     * flight, per data thread: each gone buffer's address with the number of
     * bricks still to come back for it. A context object per data thread
     * hears that thread's replies and releases the bricks meant for gone
     * buffers; the memory of such a buffer is held until its last reply has
     * come, and given back with the thread at the latest. GUI thread only.
     */
    struct OwedReplies {
      // Receiver of the connections to the thread; deleting it ends them.
      QObject *context = nullptr;
      // The counts stay above zero, as an entry is erased when its last reply comes.
      QHash<const void *, int> owed;
    };

    QHash<const CubeDataThread *, OwedReplies> &owedReplies() {
      static QHash<const CubeDataThread *, OwedReplies> ledger;
      return ledger;
    }

    // Searches the entries of all threads, because operator delete knows an address but not the
    // thread it belonged to.
    bool isOwedReplies(const void *buffer) {
      for (const OwedReplies &entry : owedReplies()) {
        if (entry.owed.contains(buffer)) {
          return true;
        }
      }
      return false;
    }

    // Runs when the thread object is destroyed, after which no reply can come, so the held memory
    // is given back here. The thread pointer serves purely as a key and must not be dereferenced:
    // its derived part is already gone.
    void forgetDataThread(const CubeDataThread *thread) {
      auto entry = owedReplies().find(thread);
      if (entry == owedReplies().end()) {
        return;
      }
      // The buffers' destructors have run long ago; what is left is raw storage, hence the global
      // operator delete and no delete expression.
      for (auto it = entry->owed.constBegin(); it != entry->owed.constEnd(); ++it) {
        ::operator delete(const_cast<void *>(it.key()));
      }
      entry->context->deleteLater();
      owedReplies().erase(entry);
    }

    void settleOwedReply(CubeDataThread *thread, void *requester, int cubeId,
                         const Brick *brick) {
      auto entry = owedReplies().find(thread);
      if (entry == owedReplies().end()) {
        return;
      }
      // A requester that is not in the ledger is a living buffer, which releases its brick itself
      // in DataReady. Releasing it here as well would return the brick twice.
      auto owed = entry->owed.find(requester);
      if (owed == entry->owed.end()) {
        return;
      }
      handOffTo(brick);
      handOffFrom(brick);
      // There is no buffer left to emit DoneWithData, so the thread's slot is invoked by name; the
      // automatic connection type queues the call if the thread object lives in another thread.
      QMetaObject::invokeMethod(thread, "DoneWithData", Qt::AutoConnection, Q_ARG(int, cubeId),
                                Q_ARG(const Tavi::Brick *, brick));
      // With two replies owed, the first lowers the count to 1 and returns; the second brings it
      // to 0 and the storage is freed.
      if (--owed.value() > 0) {
        return;
      }
      entry->owed.erase(owed);
      ::operator delete(requester);
      if (entry->owed.isEmpty()) {
        // The connections are cut at once because deleteLater leaves the context alive until the
        // event loop runs. If another buffer left replies for this thread in between, the old and
        // the new context would both settle the same reply.
        QObject::disconnect(thread, nullptr, entry->context, nullptr);
        entry->context->deleteLater();
        owedReplies().erase(entry);
      }
    }

    void leaveOwedReplies(CubeDataThread *thread, const void *buffer, int count) {
      OwedReplies &entry = owedReplies()[thread];
      // One context serves all gone buffers of a thread; a second one would settle each reply
      // twice.
      if (!entry.context) {
        entry.context = new QObject;
        QObject::connect(thread, &CubeDataThread::ReadReady, entry.context,
                         [thread](void *requester, int cubeId, const Brick *brick) {
                           settleOwedReply(thread, requester, cubeId, brick);
                         });
        QObject::connect(thread, &QObject::destroyed, entry.context,
                         [thread] { forgetDataThread(thread); });
      }
      entry.owed.insert(buffer, count);
    }

    //! Half away from zero, as pans and resizes turn cube shifts into pixels.
    int roundAway(double value) {
      // The cast cuts towards zero, so the half must carry the sign of the value: -2.5 becomes
      // -3.0 and gives -3, while -2.4 becomes -2.9 and gives -2.
      return (int)(value > 0 ? value + 0.5 : value - 0.5);
    }

    IException outOfRange(const QString &detail) {
      return IException(IException::ProgrammerError,
                        "An index out of range error was detected. " + detail, TAVI_FILEINFO);
    }

    //! Moves the values by delta cells towards higher indexes; cells left behind become Null.
    void shiftValues(std::vector<double> &values, int delta) {
      const int count = (int)values.size();
      if (delta == 0 || count == 0) {
        return;
      }
      if (std::abs(delta) >= count) {
        std::fill(values.begin(), values.end(), Null);
      }
      else if (delta > 0) {
        // Source and target overlap, so the copy runs from the end. With delta 2, the values 1 2 3
        // 4 5 become Null Null 1 2 3.
        std::copy_backward(values.begin(), values.end() - delta, values.end());
        std::fill(values.begin(), values.begin() + delta, Null);
      }
      else {
        // Here delta is negative, so begin() - delta lies inside the row. With delta -2, the
        // values 1 2 3 4 5 become 3 4 5 Null Null.
        std::copy(values.begin() - delta, values.end(), values.begin());
        std::fill(values.end() + delta, values.end(), Null);
      }
    }
  }


  // Loads nothing yet: the band is -1, which requestCubeLine rejects, until setBand names one and
  // starts the first load. The old and the current geometry start out equal.
  ViewportBuffer::ViewportBuffer(CubeViewport *viewport, CubeDataThread *dataThread, int cubeId)
      : m_viewport(viewport), m_cubeId(cubeId), m_dataThread(dataThread), m_band(-1),
        m_enabled(true), m_bufferInitialized(false), m_initialStretchDone(false),
        m_requestedFillArea(0.0), m_bricksOrdered(true), m_repliesOwed(0),
        m_readFailureReported(false) {
    m_viewportHeight = viewport->viewport()->height();
    m_oldViewportHeight = m_viewportHeight;
    m_vertScrollBarPos = viewport->verticalScrollBar()->value();
    m_oldVertScrollBarPos = m_vertScrollBarPos;

    connect(this, &ViewportBuffer::ReadCube, dataThread, &CubeDataThread::ReadCube);
    connect(dataThread, &CubeDataThread::ReadReady, this, &ViewportBuffer::DataReady);
    connect(dataThread, &CubeDataThread::ReadFailed, this, &ViewportBuffer::ReadFailed);
    connect(this, &ViewportBuffer::DoneWithData, dataThread, &CubeDataThread::DoneWithData);
  }


  ViewportBuffer::~ViewportBuffer() {
    disconnect(this, &ViewportBuffer::ReadCube, m_dataThread, &CubeDataThread::ReadCube);
    disconnect(m_dataThread, &CubeDataThread::ReadReady, this, &ViewportBuffer::DataReady);
    disconnect(m_dataThread, &CubeDataThread::ReadFailed, this, &ViewportBuffer::ReadFailed);
    disconnect(this, &ViewportBuffer::DoneWithData, m_dataThread, &CubeDataThread::DoneWithData);
    if (m_repliesOwed > 0) {
      // Entered in the ledger here because operator delete runs after the destructor and looks the
      // address up there.
      leaveOwedReplies(m_dataThread, this, m_repliesOwed);
    }
    m_dataThread = nullptr;
    m_actions.clear();
    m_buffer.clear();
    m_bufferInitialized = false;
  }


  void *ViewportBuffer::operator new(std::size_t size) {
    // Plain global storage, so that the ledger can later give it back with the global operator
    // delete.
    return ::operator new(size);
  }


  // Replies are addressed by the requester's address. If the storage were freed while replies are
  // owed, a new buffer could be allocated at the same address and take lines meant for the old
  // one, so the ledger keeps it until the last reply.
  void ViewportBuffer::operator delete(void *buffer) {
    if (!isOwedReplies(buffer)) {
      ::operator delete(buffer);
    }
  }


  // The viewport pixels that show cube pixels. The cube spans 0.5 to samples + 0.5, since pixel
  // centres lie on whole numbers. A corner converted to a viewport pixel may be rounded to one
  // just outside the cube, so it is converted back and moved one pixel inwards if needed.
  QRect ViewportBuffer::getXYBoundingRect() {
    const int samples = m_viewport->cubeSamples();
    const int lines = m_viewport->cubeLines();

    int x1 = 0, y1 = 0;
    m_viewport->cubeToViewport(0.5, 0.5, x1, y1);
    double sample = 0.0, line = 0.0;
    m_viewport->viewportToCube(x1, y1, sample, line);
    if (sample < 0.5) {
      x1++;
    }
    if (line < 0.5) {
      y1++;
    }

    const double sampleEdge = samples + 0.5;
    const double lineEdge = lines + 0.5;
    int x2 = 0, y2 = 0;
    m_viewport->cubeToViewport(sampleEdge, lineEdge, x2, y2);
    // The cube ends left of or above the view, so nothing of it is visible.
    if (x2 < 0 || y2 < 0) {
      return QRect();
    }
    m_viewport->viewportToCube(x2, y2, sample, line);
    if (sample > sampleEdge) {
      x2--;
    }
    if (line > lineEdge) {
      y2--;
    }

    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    const int width = m_viewport->viewport()->width();
    const int height = m_viewport->viewport()->height();
    // A cube that starts beyond the right or bottom edge ends up with x2 < x1 or y2 < y1 here;
    // callers recognise that inverted rectangle with isEmpty().
    if (x2 >= width) {
      x2 = width - 1;
    }
    if (y2 >= height) {
      y2 = height - 1;
    }
    return QRect(QPoint(x1, y1), QPoint(x2, y2));
  }


  // The cube coordinates of the rectangle's corners, in the order start sample, start line, end
  // sample, end line. Pans and resizes compare them by these indexes.
  QList<double> ViewportBuffer::getSampLineBoundingRect() {
    const QRect rect = getXYBoundingRect();
    double startSample = 0.0, startLine = 0.0, endSample = 0.0, endLine = 0.0;
    m_viewport->viewportToCube(rect.left(), rect.top(), startSample, startLine);
    m_viewport->viewportToCube(rect.right(), rect.bottom(), endSample, endLine);
    return {startSample, startLine, endSample, endLine};
  }


  // Has to run once per change of the view, before any shift is computed. A second run would copy
  // the new geometry over the old, the differences would come out as zero, and the buffered values
  // would stay where they were.
  void ViewportBuffer::updateBoundingRects() {
    m_oldXYBoundingRect = m_XYBoundingRect;
    m_XYBoundingRect = getXYBoundingRect();
    m_oldSampLineBoundingRect = m_sampLineBoundingRect;
    m_sampLineBoundingRect = getSampLineBoundingRect();
    m_oldViewportHeight = m_viewportHeight;
    m_viewportHeight = m_viewport->viewport()->height();
    m_oldVertScrollBarPos = m_vertScrollBarPos;
    m_vertScrollBarPos = m_viewport->verticalScrollBar()->value();
  }


  // The index counts buffer rows, not viewport rows: row 0 is the top of the bounding rectangle.
  // The reference refers into the buffer, so a later transform can change or remove what it shows.
  const std::vector<double> &ViewportBuffer::getLine(int line) {
    if (!m_bufferInitialized || !m_enabled) {
      throw IException(IException::ProgrammerError, "no data", TAVI_FILEINFO);
    }
    if (line < 0 || line >= (int)m_buffer.size()) {
      throw IException(IException::ProgrammerError, "Invalid call to getLine", TAVI_FILEINFO);
    }
    return m_buffer[line];
  }


  // The part of the bounding rectangle that the buffer really covers. The two differ while a
  // queued resize has not run yet: with a rectangle 400 wide and rows of 380 cells, the result is
  // 380 wide.
  QRect ViewportBuffer::bufferXYRect() {
    QRect rect = m_XYBoundingRect;
    if (rect.height() == 0 || m_buffer.empty()) {
      return QRect();
    }
    if ((int)m_buffer.size() < rect.height()) {
      rect.setBottom(rect.top() + (int)m_buffer.size() - 1);
    }
    if ((int)m_buffer[0].size() < rect.width()) {
      rect.setRight(rect.left() + (int)m_buffer[0].size() - 1);
    }
    return rect;
  }


  void ViewportBuffer::setBand(int band) {
    if (band == m_band) {
      return;
    }
    m_band = band;
    updateBoundingRects();
    // A disabled buffer just remembers the band; enable loads it later.
    if (m_enabled) {
      reinitialize();
    }
  }


  void ViewportBuffer::enable(bool enabled) {
    const bool wasEnabled = m_enabled;
    m_enabled = enabled;
    // Everything is loaded again, because a disabled buffer tracks the geometry but does not move
    // its values along.
    if (!wasEnabled && m_enabled) {
      updateBoundingRects();
      reinitialize();
    }
  }


  void ViewportBuffer::scaleChanged() {
    if (!m_enabled) {
      return;
    }
    try {
      updateBoundingRects();
      reinitialize();
    }
    catch (IException &e) {
      throw IException(e, IException::ProgrammerError, "Unable to change scale.", TAVI_FILEINFO);
    }
  }


  // Takes ownership of the action, also if something below throws. The area of a fill is added to
  // the total against which currentProgress measures what is left.
  void ViewportBuffer::enqueueAction(ViewportBufferAction *action) {
    std::unique_ptr<ViewportBufferAction> owned(action);
    if (action->getActionType() == ViewportBufferAction::fill) {
      const QRect &rect = static_cast<ViewportBufferFill *>(action)->getRect();
      m_requestedFillArea += (double)rect.width() * rect.height();
    }
    // An empty queue means that no work was under way, so progress display is switched on with the
    // first action.
    if (m_actions.empty()) {
      m_viewport->enableProgress();
    }
    m_actions.push_back(std::move(owned));
  }


  void ViewportBuffer::enqueueTransform(int translationX, int translationY, int width,
                                        int height, bool resizeFirst) {
    auto *transform = new ViewportBufferTransform;
    transform->setTranslation(translationX, translationY);
    transform->setResize(width, height);
    transform->resizeFirst(resizeFirst);
    enqueueAction(transform);
  }


  void ViewportBuffer::doQueuedActions() {
    // Reloading is cheaper than shifting everything out. There is no endless recursion:
    // reinitialize queues a resize to 0 by 0, which reinitializeActionExists finds on the next
    // entry. Before the first stretch the queue is left as it is.
    if (!reinitializeActionExists() && !actionsPreserveData() && m_initialStretchDone) {
      reinitialize();
      return;
    }

    if (!working()) {
      m_requestedFillArea = 0.0;
    }

    // Transforms and stretches finish at once and leave the queue, while a fill stays at the head
    // as started. The loop stops there, and what is queued behind it waits until storeReply
    // removes it.
    while (!m_actions.empty() && !m_actions.front()->started()) {
      ViewportBufferAction *head = m_actions.front().get();
      switch (head->getActionType()) {
        case ViewportBufferAction::transform:
          doTransformAction(static_cast<ViewportBufferTransform *>(head));
          break;
        case ViewportBufferAction::fill:
          startFillAction(static_cast<ViewportBufferFill *>(head));
          break;
        case ViewportBufferAction::stretch:
          doStretchAction();
          break;
        case ViewportBufferAction::None:
          m_actions.pop_front();
          break;
      }
    }

    // The viewport is told when all work is done, not after each line.
    if (m_actions.empty()) {
      m_viewport->bufferUpdated(bufferXYRect());
    }
  }


  void ViewportBuffer::doTransformAction(ViewportBufferTransform *action) {
    // A growing buffer is resized first, so that shifted values find room: 100 columns growing to
    // 120 with a shift of 10 land in 10 to 109, whereas shifting first would push the last 10 out.
    // A shrinking one is shifted first, so that the values to keep are in range before the cut.
    if (action->resizeFirst() && action->resizeIsValid()) {
      resizeBuffer(action->getResizeWidth(), action->getResizeHeight());
    }
    shiftBuffer(action->getXTranslation(), action->getYTranslation());
    if (!action->resizeFirst() && action->resizeIsValid()) {
      resizeBuffer(action->getResizeWidth(), action->getResizeHeight());
    }
    m_actions.pop_front();
  }


  void ViewportBuffer::doStretchAction() {
    // Removed before the viewport restretches, so that working() no longer counts this stretch as
    // pending.
    m_actions.pop_front();
    m_viewport->restretch(this);
    // From now on reinitialize may drop queued work; until then it keeps the queue, so the first
    // stretch is not lost.
    m_initialStretchDone = true;
  }


  void ViewportBuffer::startFillAction(ViewportBufferFill *action) {
    if (action->started()) {
      return;
    }
    // Set before the first request, because DataReady refuses a reply whose fill is not marked as
    // started.
    action->started(true);
    requestCubeLine(action);
    if (action->shouldRequestMore()) {
      requestCubeLine(action);
    }
  }


  // Makes a fill that carries its own geometry, so that its replies are placed correctly even if
  // the view changes meanwhile. Use useOldY for a horizontal step queued ahead of the vertical
  // one: the rows then still sit where they were before the change. The caller owns the result
  // until enqueueAction takes it.
  ViewportBufferFill *ViewportBuffer::createViewportBufferFill(QRect rect, bool useOldY) {
    if (rect.left() > rect.right() || rect.top() > rect.bottom()) {
      throw IException(IException::ProgrammerError, "Fill rect invalid", TAVI_FILEINFO);
    }
    // Adding this offset to a viewport column and dividing by the scale gives the sample. With the
    // scroll bar at 500 and a width of 400 the offset is 300, so column 0 shows sample 150 at
    // scale 2.
    const int xCubeOffset =
        m_viewport->horizontalScrollBar()->value() - m_viewport->viewport()->width() / 2;
    int yCubeOffset = 0;
    QPoint topLeft;
    if (!useOldY) {
      yCubeOffset = m_vertScrollBarPos - m_viewportHeight / 2;
      topLeft = m_XYBoundingRect.topLeft();
    }
    else {
      yCubeOffset = m_oldVertScrollBarPos - m_oldViewportHeight / 2;
      topLeft = QPoint(m_XYBoundingRect.left(), m_oldXYBoundingRect.top());
    }
    const double scale = m_viewport->scale();
    return new ViewportBufferFill(rect, xCubeOffset, scale, yCubeOffset, scale, topLeft);
  }


  void ViewportBuffer::requestCubeLine(ViewportBufferFill *fill) {
    if (m_band == -1) {
      throw IException(IException::ProgrammerError, "invalid band", TAVI_FILEINFO);
    }
    const QRect &rect = fill->getRect();
    const double startX = (fill->getXCubeOffset() + rect.left()) / fill->getXScale();
    const double endX = (fill->getXCubeOffset() + rect.right()) / fill->getXScale();
    // Rounds outwards at both ends and adds one. Columns 0 to 9 with offset 300 and scale 2 run
    // from 150 to 154.5, so the count is 155 - 150 + 1 = 6 and samples 150 to 156 are asked for.
    const int count = (int)(std::ceil(endX) - std::floor(startX)) + 1;
    if (count <= 0) {
      return;
    }
    const int startSample = (int)(startX + 0.5);
    const int line = fill->cubeLine(fill->getRequestPosition());
    // Counted before the request leaves: a data thread in this thread answers at once.
    fill->incRequestPosition();
    m_repliesOwed++;
    emit ReadCube(m_cubeId, startSample, line, startSample + count, line, m_band, this);
  }


  void ViewportBuffer::DataReady(void *requester, int cubeId, const Tavi::Brick *brick) {
    // The data thread announces its replies to all connected buffers, so each picks out its own.
    if (requester != this) {
      return;
    }
    handOffTo(brick);
    // Counted off before anything can throw; otherwise the destructor would register a reply that
    // has already come.
    m_repliesOwed--;

    // The data thread keeps the brick locked until it hears back, so it is
    // released on every way out, a failure included.
    try {
      if (m_actions.empty()) {
        throw IException(IException::ProgrammerError, "no actions", TAVI_FILEINFO);
      }
      ViewportBufferAction *head = m_actions.front().get();
      if (head->getActionType() != ViewportBufferAction::fill || !head->started()) {
        throw IException(IException::ProgrammerError, "not a fill action", TAVI_FILEINFO);
      }
      storeReply(static_cast<ViewportBufferFill *>(head), brick);
    }
    catch (...) {
      releaseBrick(cubeId, brick);
      throw;
    }
    releaseBrick(cubeId, brick);
  }


  // Reports the first failure for this buffer and stays silent afterwards, since one unreadable
  // area can fail for many lines. The flag is set before the throw, which leaves the method.
  void ViewportBuffer::ReadFailed(void *requester, int cubeId, const Tavi::IException &error) {
    if (requester != this || cubeId != m_cubeId || m_readFailureReported) {
      return;
    }
    m_readFailureReported = true;
    throw IException(error, IException::IoError,
                     "Not every pixel of cube [" + m_viewport->cube()->fileName() +
                         "] could be read; those not read show as Null",
                     TAVI_FILEINFO);
  }


  /**
   * Puts a line that came back into its row and keeps the fill going. A
   * reply may overtake the one before it; it belongs to the first row still
   * outstanding that shows its cube line (rows that show the same line at a
   * zoom above 1 hold the same values, so which of them takes it does not
   * matter). Two requests stay in flight while replies come in order; one
   * that overtook asks for two more.
   */
  void ViewportBuffer::storeReply(ViewportBufferFill *fill, const Brick *brick) {
    const int readPosition = fill->getReadPosition();
    int row = readPosition;
    for (int y = readPosition; y < fill->getRequestPosition(); y++) {
      if (fill->rowOutstanding(y) && fill->cubeLine(y) == brick->Line(0)) {
        row = y;
        break;
      }
    }

    const QRect &rect = fill->getRect();
    // Rows are counted from the top that the fill was made with. That still matches the buffer,
    // because transforms queued later wait behind this fill.
    const int yIndex = row - fill->getTopmostPixelPosition();
    if (yIndex < 0) {
      throw outOfRange("The Y-Index [" + toString(yIndex) + "] is less than 0");
    }
    if (yIndex >= (int)m_buffer.size()) {
      throw outOfRange("The Y-Index [" + toString(yIndex) + "] is greater than the Y-Size of [" +
                       toString((int)m_buffer.size()) + "]");
    }
    std::vector<double> &line = m_buffer[yIndex];
    const int firstIndex = rect.left() - fill->getLeftmostPixelPosition();
    const int lastIndex = rect.right() - fill->getLeftmostPixelPosition();
    if (firstIndex < 0) {
      throw outOfRange("The X-Index [" + toString(firstIndex) + "] is less than 0");
    }
    if (lastIndex >= (int)line.size()) {
      // Names the first column that does not fit: for columns 90 to 109 in a row of 100 cells it
      // reports 100.
      const int failing = std::max(firstIndex, (int)line.size());
      throw outOfRange("The X-Index [" + toString(failing) + " is greater than the X-Size of [" +
                       toString((int)line.size()) + "]");
    }

    const int firstSample = brick->Sample(0);
    const int lastValue = brick->size() - 1;
    const double *values = brick->DoubleData();
    const std::vector<int> &samples = fill->columnSamples();
    double *cells = line.data() + firstIndex;
    for (size_t i = 0; i < samples.size(); i++) {
      // A sample beside the brick takes the nearest edge value: with a first sample of 150, sample
      // 149 gives index -1 and reads value 0.
      const int index = samples[i] - firstSample;
      cells[i] = values[index < 0 ? 0 : (index > lastValue ? lastValue : index)];
    }

    const bool wasOrdered = m_bricksOrdered;
    m_bricksOrdered = row == readPosition;
    fill->rowReceived(row);

    if (fill->shouldRequestMore()) {
      // If row 11 arrives before row 10, two more lines are requested. If the next reply overtakes
      // row 10 as well, nothing is requested, so that the number in flight does not grow with each
      // late line.
      if (m_bricksOrdered) {
        requestCubeLine(fill);
      }
      else if (wasOrdered) {
        requestCubeLine(fill);
        if (fill->shouldRequestMore()) {
          requestCubeLine(fill);
        }
      }
    }
    else if (fill->doneReading()) {
      // This deletes the fill, so it must not be touched afterwards. If no more lines are to be
      // requested but some are still in flight, neither branch runs and the next reply decides.
      m_actions.pop_front();
      doQueuedActions();
    }
  }


  void ViewportBuffer::releaseBrick(int cubeId, const Brick *brick) {
    // The hand-off comes before the signal, since the data thread may use the brick again once it
    // has heard DoneWithData.
    handOffFrom(brick);
    emit DoneWithData(cubeId, brick);
  }


  void ViewportBuffer::resizedViewport() {
    updateBoundingRects();
    if (!m_bufferInitialized || !m_enabled || m_XYBoundingRect.isEmpty()) {
      return;
    }
    // Nothing was visible before, so there are no values to shift.
    if (m_oldXYBoundingRect.isEmpty()) {
      reinitialize();
      return;
    }

    const double scale = m_viewport->scale();
    // How far each edge moved over the cube, in screen pixels. If a resize at scale 2 uncovers 5
    // samples on each side, sStart is -10 and sEnd is 10, so the width changes by 20.
    const int sStart = roundAway((m_sampLineBoundingRect[0] - m_oldSampLineBoundingRect[0]) * scale);
    const int sEnd = roundAway((m_sampLineBoundingRect[2] - m_oldSampLineBoundingRect[2]) * scale);
    const int lStart = roundAway((m_sampLineBoundingRect[1] - m_oldSampLineBoundingRect[1]) * scale);
    const int lEnd = roundAway((m_sampLineBoundingRect[3] - m_oldSampLineBoundingRect[3]) * scale);
    const int left = m_XYBoundingRect.left(), right = m_XYBoundingRect.right();
    const int top = m_XYBoundingRect.top(), bottom = m_XYBoundingRect.bottom();
    const int oldTop = m_oldXYBoundingRect.top(), oldBottom = m_oldXYBoundingRect.bottom();

    if (m_XYBoundingRect.width() != m_oldXYBoundingRect.width()) {
      const int change = sEnd - sStart;
      if (change != 0) {
        enqueueTransform(-sStart, 0, right - left + 1, oldBottom - oldTop + 1, change > 0);
      }
      if (change > 0) {
        // New strips appear at both sides. With sStart at -10 the values move right by 10 and
        // columns left to left + 10 are loaded, one more than the shift because both ends are
        // included. A narrower view needs no fill.
        enqueueAction(createViewportBufferFill(
            QRect(QPoint(left, oldTop), QPoint(left - sStart, oldBottom)), true));
        enqueueAction(createViewportBufferFill(
            QRect(QPoint(right - sEnd, oldTop), QPoint(right, oldBottom)), true));
      }
    }

    // The vertical step is queued after the horizontal one and therefore uses the new top and
    // bottom and the current vertical offset.
    if (m_XYBoundingRect.height() != m_oldXYBoundingRect.height()) {
      const int change = lEnd - lStart;
      if (change != 0) {
        enqueueTransform(0, -lStart, right - left + 1, bottom - top + 1, change > 0);
      }
      if (change > 0) {
        enqueueAction(
            createViewportBufferFill(QRect(QPoint(left, top), QPoint(right, top - lStart)), false));
        enqueueAction(createViewportBufferFill(
            QRect(QPoint(left, bottom - lEnd), QPoint(right, bottom)), false));
      }
    }

    doQueuedActions();
  }


  void ViewportBuffer::pan(int deltaX, int deltaY) {
    updateBoundingRects();
    if (!m_bufferInitialized || !m_enabled || m_sampLineBoundingRect == m_oldSampLineBoundingRect) {
      return;
    }
    // Nothing was buffered to move (the view had no cube pixels): load it afresh.
    if (m_oldXYBoundingRect.isEmpty()) {
      reinitialize();
      return;
    }

    const double scale = m_viewport->scale();
    const int panX = roundAway((m_sampLineBoundingRect[0] - m_oldSampLineBoundingRect[0]) * scale);
    const int panY = roundAway((m_sampLineBoundingRect[1] - m_oldSampLineBoundingRect[1]) * scale);
    const int left = m_XYBoundingRect.left(), right = m_XYBoundingRect.right();
    const int top = m_XYBoundingRect.top(), bottom = m_XYBoundingRect.bottom();
    const int oldTop = m_oldXYBoundingRect.top(), oldBottom = m_oldXYBoundingRect.bottom();

    // A move by a whole view or more leaves no buffered value visible.
    if (std::abs(deltaY) >= bottom - top + 1 || std::abs(deltaX) >= right - left + 1) {
      reinitialize();
      return;
    }

    // Across first, on the rows the buffer still has; then up or down.
    if (m_sampLineBoundingRect[0] == m_oldSampLineBoundingRect[0]) {
      // The left edge stayed on the same sample, so the values keep their columns and just the
      // width is adapted. When the view moves right, its right strip is loaded anew.
      enqueueTransform(0, 0, right - left + 1, oldBottom - oldTop + 1, false);
      if (deltaX < 0) {
        enqueueAction(createViewportBufferFill(
            QRect(QPoint(right + deltaX, oldTop), QPoint(right, oldBottom)), true));
      }
    }
    else if (deltaX > 0) {
      // The view moved towards lower samples. With deltaX 20 at scale 2 the left sample falls from
      // 100 to 90, panX is -20, the values move 20 columns right, and columns left to left + 20
      // are loaded.
      enqueueTransform(-panX, 0, right - left + 1, oldBottom - oldTop + 1, true);
      enqueueAction(createViewportBufferFill(
          QRect(QPoint(left, oldTop), QPoint(left + deltaX, oldBottom)), true));
    }
    else if (deltaX < 0) {
      enqueueTransform(-panX, 0, right - left + 1, oldBottom - oldTop + 1, false);
      // An unchanged right edge means that the last visible sample was buffered before, so there
      // is nothing to load.
      if (m_sampLineBoundingRect[2] != m_oldSampLineBoundingRect[2]) {
        enqueueAction(createViewportBufferFill(
            QRect(QPoint(right + deltaX, oldTop), QPoint(right, oldBottom)), true));
      }
    }

    // The same cases for the vertical direction, now with the new rows.
    if (m_sampLineBoundingRect[1] == m_oldSampLineBoundingRect[1]) {
      enqueueTransform(0, 0, right - left + 1, bottom - top + 1, false);
      if (deltaY < 0) {
        enqueueAction(
            createViewportBufferFill(QRect(QPoint(left, bottom + deltaY), QPoint(right, bottom)),
                                     false));
      }
    }
    else if (deltaY > 0) {
      enqueueTransform(0, -panY, right - left + 1, bottom - top + 1, true);
      enqueueAction(
          createViewportBufferFill(QRect(QPoint(left, top), QPoint(right, top + deltaY)), false));
    }
    else if (deltaY < 0) {
      enqueueTransform(0, -panY, right - left + 1, bottom - top + 1, false);
      if (m_sampLineBoundingRect[3] != m_oldSampLineBoundingRect[3]) {
        enqueueAction(createViewportBufferFill(
            QRect(QPoint(left, oldBottom + deltaY), QPoint(right, bottom)), false));
      }
    }

    doQueuedActions();
  }


  void ViewportBuffer::fillBuffer(QRect rect) {
    if (m_band == -1) {
      throw IException(IException::ProgrammerError, "invalid band", TAVI_FILEINFO);
    }
    // Queues a fresh read of that part. The rectangle must overlap the buffered area, because an
    // empty intersection makes createViewportBufferFill throw.
    enqueueAction(createViewportBufferFill(rect.intersected(bufferXYRect()), false));
    doQueuedActions();
  }


  /**
   * Copies the new values of a changed brick straight into the cells that
   * show its pixels. Cells whose cube pixel lies outside the brick, in its
   * sample and line range or in its band, keep what they hold: the brick
   * says nothing about them.
   */
  void ViewportBuffer::fillBuffer(QRect rect, const Brick *data) {
    if (m_band == -1) {
      throw IException(IException::ProgrammerError, "invalid band", TAVI_FILEINFO);
    }
    // An inverted rectangle is an area that is out of view, not one to turn round.
    const QRect area = rect.isEmpty() ? QRect() : rect.intersected(bufferXYRect());
    if (area.isEmpty()) {
      return;
    }

    if (m_band < data->Band(0) || m_band > data->Band(data->size() - 1)) {
      return;
    }

    try {
      // Serves for its coordinate conversion alone and is not queued; the values are written at
      // once.
      std::unique_ptr<ViewportBufferFill> fill(createViewportBufferFill(area, false));
      const int firstSample = data->Sample(0);
      const int lastSample = data->Sample(data->size() - 1);
      const int firstLine = data->Line(0);
      const int lastLine = data->Line(data->size() - 1);
      for (int y = area.top(); y <= area.bottom(); y++) {
        // The nearest cube line, by the same arithmetic as for samples: with offset 300 and scale
        // 2, row 1 gives 150.5 + 0.5 = 151.
        const int line = (int)((y + fill->getYCubeOffset()) / fill->getYScale() + 0.5);
        if (line < firstLine || line > lastLine) {
          continue;
        }
        for (int x = area.left(); x <= area.right(); x++) {
          const int sample = (int)(fill->cubeSample(x) + 0.5);
          if (sample < firstSample || sample > lastSample) {
            continue;
          }
          const int index = data->Index(sample, line, m_band);
          const int bufferY = y - fill->getTopmostPixelPosition();
          const int bufferX = x - fill->getLeftmostPixelPosition();
          if (bufferY < 0 || bufferY >= (int)m_buffer.size() || bufferX < 0 ||
              bufferX >= (int)m_buffer[bufferY].size()) {
            throw IException(IException::ProgrammerError, "index out of range", TAVI_FILEINFO);
          }
          m_buffer[bufferY][bufferX] = (*data)[index];
        }
      }
    }
    catch (IException &e) {
      throw IException(e, IException::ProgrammerError, "Failed to load brick into buffer",
                       TAVI_FILEINFO);
    }
  }


  // Whether a full reload is pending or nothing is buffered. The 0 by 0 resize that reinitialize
  // queues is what marks a reload.
  bool ViewportBuffer::reinitializeActionExists() {
    const QRect rect = bufferXYRect();
    if (rect.width() == 0 || rect.height() == 0) {
      return true;
    }
    for (const std::unique_ptr<ViewportBufferAction> &action : m_actions) {
      if (action->getActionType() == ViewportBufferAction::transform) {
        auto *transform = static_cast<ViewportBufferTransform *>(action.get());
        if (transform->getResizeWidth() == 0 || transform->getResizeHeight() == 0) {
          return true;
        }
      }
    }
    return false;
  }


  /**
   * Whether the queued transforms leave any of the buffered values in
   * place: a sum of moves as large as the buffer at that point moves
   * everything out.
   */
  bool ViewportBuffer::actionsPreserveData() {
    const QRect rect = bufferXYRect();
    int width = rect.width();
    int height = rect.height();
    int dx = 0;
    int dy = 0;
    for (const std::unique_ptr<ViewportBufferAction> &action : m_actions) {
      if (action->getActionType() != ViewportBufferAction::transform) {
        continue;
      }
      auto *transform = static_cast<ViewportBufferTransform *>(action.get());
      // Each transform is judged against the size the buffer has when its shift runs, which
      // depends on whether it resizes first.
      if (transform->resizeFirst()) {
        width = transform->getResizeWidth();
        height = transform->getResizeHeight();
      }
      if (std::abs(dx) >= width || std::abs(dy) >= height) {
        return false;
      }
      // Moves are summed without their sign, so opposite ones do not cancel: 60 right and 60 left
      // in 100 columns count as 120 and lead to a reload, though 40 columns would survive. That
      // costs time but gives no wrong values.
      dx += std::abs(transform->getXTranslation());
      if (!transform->resizeFirst()) {
        width = transform->getResizeWidth();
        height = transform->getResizeHeight();
      }
      if (std::abs(dx) >= width) {
        return false;
      }
      dy += std::abs(transform->getYTranslation());
      if (std::abs(dy) >= height) {
        return false;
      }
    }
    return true;
  }


  /**
   * Empties the buffer and loads the whole visible area again. Once the
   * first stretch is done, queued work is dropped, but a fill that has
   * started keeps the head, stopped: its lines are in flight and must find
   * it when they come back.
   */
  void ViewportBuffer::reinitialize() {
    try {
      if (!m_actions.empty() && m_initialStretchDone) {
        // Everything behind the head can go, since no action there has started.
        m_actions.erase(m_actions.begin() + 1, m_actions.end());
        ViewportBufferAction *head = m_actions.front().get();
        if (!head->started()) {
          m_actions.clear();
          m_requestedFillArea = 0.0;
        }
        else if (head->getActionType() == ViewportBufferAction::fill) {
          head->stop();
          const QRect &rect = static_cast<ViewportBufferFill *>(head)->getRect();
          // The total starts again from the stopped fill, and the new fill adds to it below.
          // Otherwise the dropped fills would still count and progress would start too high.
          m_requestedFillArea = (double)rect.width() * rect.height();
        }
      }

      // getLine throws until this is set, so it has to precede the queue run, which may notify the
      // viewport.
      m_bufferInitialized = true;

      // Cutting the buffer to 0 by 0 first makes the next resize create all cells as Null; a
      // direct resize would keep old values in the cells that remain.
      enqueueTransform(0, 0, 0, 0, false);

      if (!m_XYBoundingRect.isEmpty()) {
        enqueueTransform(0, 0, m_XYBoundingRect.width(), m_XYBoundingRect.height(), false);
        enqueueAction(createViewportBufferFill(m_XYBoundingRect, false));
      }

      doQueuedActions();
    }
    catch (IException &) {
      throw IException(IException::ProgrammerError, "Unable to resize and fill buffer.",
                       TAVI_FILEINFO);
    }
  }


  void ViewportBuffer::resizeBuffer(unsigned int width, unsigned int height) {
    // Cells are added or cut at the right and bottom, so the others keep their indexes. New rows
    // start empty and get their Null cells in the loop.
    m_buffer.resize(height);
    for (std::vector<double> &line : m_buffer) {
      line.resize(width, Null);
    }
  }


  /**
   * Moves the values by (deltaX, deltaY) cells towards higher indexes. Every
   * cell whose source lies outside the buffer becomes Null, a move as large
   * as the buffer included, so that no value is left where it no longer
   * belongs.
   */
  void ViewportBuffer::shiftBuffer(int deltaX, int deltaY) {
    const int count = (int)m_buffer.size();
    if (deltaY > 0) {
      // Runs from the last row up, so that a row is moved before it is overwritten. Swapping
      // exchanges whole rows without copying cells: rows A B C D moved by 1 end as D A B C, and
      // row 0 is then filled with Null.
      for (int i = count - 1; i >= 0; i--) {
        if (i - deltaY >= 0) {
          m_buffer[i].swap(m_buffer[i - deltaY]);
        }
        else {
          std::fill(m_buffer[i].begin(), m_buffer[i].end(), Null);
        }
      }
    }
    else if (deltaY < 0) {
      // The mirrored case runs from the first row down for the same reason.
      for (int i = 0; i < count; i++) {
        if (i - deltaY < count) {
          m_buffer[i].swap(m_buffer[i - deltaY]);
        }
        else {
          std::fill(m_buffer[i].begin(), m_buffer[i].end(), Null);
        }
      }
    }
    if (deltaX != 0) {
      for (std::vector<double> &line : m_buffer) {
        shiftValues(line, deltaX);
      }
    }
  }


  bool ViewportBuffer::working() {
    // A disabled or still uninitialized buffer counts as working, so hasEntireCube answers false
    // for it.
    return !m_actions.empty() || !m_bufferInitialized || !m_enabled;
  }


  double ViewportBuffer::totalUnfilledArea() {
    double area = 0.0;
    for (const std::unique_ptr<ViewportBufferAction> &action : m_actions) {
      if (action->getActionType() == ViewportBufferAction::fill) {
        auto *fill = static_cast<ViewportBufferFill *>(action.get());
        const QRect &rect = fill->getRect();
        // The bottom row is included, hence the 1. A fill of 100 columns over rows 0 to 49 that
        // has read up to row 20 has (49 + 1 - 20) * 100 = 3000 cells left.
        area += (double)(rect.bottom() + 1 - fill->getReadPosition()) * rect.width();
      }
    }
    return area;
  }


  double ViewportBuffer::currentProgress() {
    if (!working()) {
      return 1.0;
    }
    // No fill has been counted yet, so there is nothing to divide by. With 5000 cells requested
    // and 3000 left, the progress is 1 - 0.6 = 0.4.
    if (m_requestedFillArea <= 0.0) {
      return 0.0;
    }
    return 1.0 - totalUnfilledArea() / m_requestedFillArea;
  }


  bool ViewportBuffer::hasEntireCube() {
    // The list is empty until updateBoundingRects has run once.
    if (working() || m_sampLineBoundingRect.size() < 4) {
      return false;
    }
    const double samples = m_viewport->cubeSamples();
    const double lines = m_viewport->cubeLines();
    // Up to 5 percent may be missing at each edge: for 1000 samples the view has to start at 51 or
    // lower and end at 950 or higher.
    return m_sampLineBoundingRect[0] <= 1 + 0.05 * samples &&
           m_sampLineBoundingRect[1] <= 1 + 0.05 * lines &&
           m_sampLineBoundingRect[2] >= samples - 0.05 * samples &&
           m_sampLineBoundingRect[3] >= lines - 0.05 * lines;
  }


  void ViewportBuffer::addStretchAction() {
    // Keeps one stretch in the queue and puts it last, so that it runs after the fills queued so
    // far and sees their values.
    for (auto it = m_actions.begin(); it != m_actions.end();) {
      if ((*it)->getActionType() == ViewportBufferAction::stretch) {
        it = m_actions.erase(it);
      }
      else {
        ++it;
      }
    }
    enqueueAction(new ViewportBufferStretch);
    doQueuedActions();
  }
}
