/*
 * Stands in for the cube data thread by queueing read requests until the test answers them.
 * ReadCube appends to a permanent log and puts that entry's index in a list of open requests; the
 * reply methods take an index out, build a brick and emit ReadReady. Bricks made here stay owned
 * here until DoneWithData returns them, while real reads and their bricks pass to the base class.
 */
#include "FakeCubeDataThread.h"

#include <stdexcept>

#include <QCoreApplication>
#include <QThread>

#include "Brick.h"
#include "PixelType.h"
#include "ThreadHandOff.h"

namespace Tavi {
  namespace Testing {
    FakeCubeDataThread::FakeCubeDataThread()
        : m_values([](int sample, int line, int band) {
            return sample + 1000.0 * line + 1.0e6 * band;
          }) {
      // The data thread moved itself to its own thread; it comes back to this one.
      // A member function and not a functor: a functor's captures are made
      // inside Qt's call, after any hand-over could be told.
      m_home = QThread::currentThread();
      handOffFrom(this);
      // moveToThread has to run on the thread that owns the object, so the move is queued there.
      // Blocking keeps the constructor from going on before the object is back, and m_home must be
      // set by then.
      QMetaObject::invokeMethod(this, &FakeCubeDataThread::comeHome,
                                Qt::BlockingQueuedConnection);
      handOffTo(this);
    }


    void FakeCubeDataThread::comeHome() {
      handOffTo(this);
      moveToThread(m_home);
      handOffFrom(this);
    }


    FakeCubeDataThread::~FakeCubeDataThread() {
    }


    void FakeCubeDataThread::ReadCube(int cubeId, int startSample, int startLine, int endSample,
                                      int endLine, int band, void *caller) {
      m_unanswered.append(m_requests.size());
      m_requests.append({cubeId, startSample, startLine, endSample, endLine, band, caller});
    }


    void FakeCubeDataThread::DoneWithData(int cubeId, const Brick *data) {
      // Recorded before the lookup, so releases of real bricks are listed too. A brick made here
      // is freed below, so its entry serves only for comparing addresses.
      m_released.append(data);
      for (auto it = m_made.begin(); it != m_made.end(); ++it) {
        if (it->get() == data) {
          m_made.erase(it);
          return;
        }
      }
      CubeDataThread::DoneWithData(cubeId, data);
    }


    void FakeCubeDataThread::setValues(Values values) {
      m_values = values;
    }


    const QList<FakeCubeDataThread::Request> &FakeCubeDataThread::requests() const {
      return m_requests;
    }


    QList<FakeCubeDataThread::Request> FakeCubeDataThread::unanswered() const {
      QList<Request> open;
      for (int index : m_unanswered) {
        open.append(m_requests[index]);
      }
      return open;
    }


    int FakeCubeDataThread::unansweredCount() const {
      return m_unanswered.size();
    }


    FakeCubeDataThread::Request FakeCubeDataThread::take(int position) {
      if (position < 0 || position >= m_unanswered.size()) {
        throw std::logic_error("no such unanswered request");
      }
      // Only the open index goes; the logged request stays. Returning a copy matters because
      // answering can bring new requests that grow the log.
      return m_requests[m_unanswered.takeAt(position)];
    }


    void FakeCubeDataThread::send(const Request &request, std::unique_ptr<Brick> brick) {
      const Brick *sent = brick.get();
      // Ownership is stored before the signal, since a receiver may call DoneWithData while it is
      // still being emitted.
      m_made.push_back(std::move(brick));
      emit ReadReady(request.caller, request.cubeId, sent);
    }


    namespace {
      std::unique_ptr<Brick> brickFor(const FakeCubeDataThread::Request &request) {
        // Both ends are inclusive: samples 3 to 7 make 5.
        const int samples = request.endSample - request.startSample + 1;
        const int lines = request.endLine - request.startLine + 1;
        std::unique_ptr<Brick> brick(
            new Brick(samples, lines, 1, samples, lines, 1, PixelType::Real));
        brick->SetBasePosition(request.startSample, request.startLine, request.band);
        return brick;
      }
    }


    void FakeCubeDataThread::reply(int position) {
      const Request request = take(position);
      std::unique_ptr<Brick> brick = brickFor(request);
      for (int i = 0; i < brick->size(); i++) {
        (*brick)[i] = m_values(brick->Sample(i), brick->Line(i), brick->Band(i));
      }
      send(request, std::move(brick));
    }


    void FakeCubeDataThread::reply(int position, const std::vector<double> &values) {
      const Request request = take(position);
      std::unique_ptr<Brick> brick = brickFor(request);
      // Surplus values are ignored, and too few leave the remaining pixels unset here.
      for (int i = 0; i < brick->size() && i < (int)values.size(); i++) {
        (*brick)[i] = values[i];
      }
      send(request, std::move(brick));
    }


    void FakeCubeDataThread::replyFromCube(int position) {
      const Request request = take(position);
      // The qualified call bypasses the override, so the request is not logged again.
      CubeDataThread::ReadCube(request.cubeId, request.startSample, request.startLine,
                               request.endSample, request.endLine, request.band, request.caller);
    }


    int FakeCubeDataThread::replyAll() {
      int count = 0;
      // Requests made during a reply join the end of the list, so they are answered and counted as
      // well.
      while (!m_unanswered.isEmpty()) {
        reply(0);
        count++;
      }
      return count;
    }


    void FakeCubeDataThread::replySwapped() {
      // Position 1 goes first, which leaves the oldest at 0. With fewer than two open requests
      // this throws before anything is sent.
      reply(1);
      reply(0);
    }


    void FakeCubeDataThread::replyUnasked(const Request &request) {
      std::unique_ptr<Brick> brick = brickFor(request);
      for (int i = 0; i < brick->size(); i++) {
        (*brick)[i] = m_values(brick->Sample(i), brick->Line(i), brick->Band(i));
      }
      send(request, std::move(brick));
    }


    int FakeCubeDataThread::heldBricks() const {
      return (int)m_made.size();
    }


    const QList<const Brick *> &FakeCubeDataThread::released() const {
      return m_released;
    }
  }
}
