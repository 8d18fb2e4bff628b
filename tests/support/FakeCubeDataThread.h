#ifndef FakeCubeDataThread_h
#define FakeCubeDataThread_h

#include <functional>
#include <memory>
#include <vector>

#include <QList>

class QThread;

#include "CubeDataThread.h"

namespace Tavi {
  class Brick;

  namespace Testing {
    /**
     * A cube data thread for the viewer's tests that answers only when the
     * test says so. It lives on the test's own thread, so that the requests
     * of the viewport buffers reach it at once and its answers reach them
     * at once, in the order the test chooses: every ReadCube is recorded,
     * and the test answers a recorded request with a brick made from a
     * value function (by default sample + 1000 × line + 10^6 × band), with
     * a brick of its own, or with a real read of a cube registered with
     * AddCube, through the real data thread's read and its locks. Bricks it
     * made itself are freed when their DoneWithData arrives; those of real
     * reads go back to the real data thread.
     */
    class FakeCubeDataThread : public CubeDataThread {
      public:
        struct Request {
          int cubeId;
          int startSample;
          int startLine;
          int endSample;
          int endLine;
          int band;
          void *caller;
        };

        using Values = std::function<double(int sample, int line, int band)>;

        FakeCubeDataThread();
        ~FakeCubeDataThread() override;

        void ReadCube(int cubeId, int startSample, int startLine, int endSample, int endLine,
                      int band, void *caller) override;
        void DoneWithData(int cubeId, const Tavi::Brick *data) override;

        void setValues(Values values);

        //! Every request so far, in the order made.
        const QList<Request> &requests() const;
        //! The requests not answered yet, oldest first.
        QList<Request> unanswered() const;
        int unansweredCount() const;

        //! Answers the unanswered request at that position (0 the oldest) with a made brick.
        void reply(int position = 0);
        //! Answers with the given values instead, for the request's extent.
        void reply(int position, const std::vector<double> &values);
        //! Answers through the real data thread's read of a registered cube.
        void replyFromCube(int position = 0);
        //! Answers every request, also those the answers bring, oldest first.
        int replyAll();
        //! Answers the two oldest requests, the younger first.
        void replySwapped();

        //! Sends a reply no request asked for, with a made brick for that extent.
        void replyUnasked(const Request &request);

        //! Bricks this thread made that are not released yet.
        int heldBricks() const;
        //! Every DoneWithData received, in order.
        const QList<const Brick *> &released() const;

      private:
        //! On the data thread: moves this object to the thread that made it.
        void comeHome();
        Request take(int position);
        void send(const Request &request, std::unique_ptr<Brick> brick);

        Values m_values;
        QThread *m_home;
        QList<Request> m_requests;
        QList<int> m_unanswered;
        std::vector<std::unique_ptr<Brick>> m_made;
        QList<const Brick *> m_released;
    };
  }
}

#endif
