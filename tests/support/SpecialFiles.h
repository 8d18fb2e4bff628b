#ifndef SpecialFiles_h
#define SpecialFiles_h

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <QStringList>

#include "TemporaryFolder.h"

namespace Tavi {
  namespace Testing {
    /**
     * Names in a temporary folder that lead to files which are no regular
     * files, as a reader meets them: a FIFO without a writer (a plain open
     * of it blocks), a link to /dev/null (opens, holds nothing) and a link
     * to /dev/zero (opens, never ends), in that order, so that a table of
     * cases stopped at its first failure never reaches the endless one.
     */
    class SpecialFiles {
      public:
        SpecialFiles() {
          ::mkfifo(QFile::encodeName(fifo()).constData(), 0600);
          QFile::link("/dev/null", m_folder.filePath("null.lis"));
          QFile::link("/dev/zero", m_folder.filePath("zero.lis"));
        }

        QString fifo() const { return m_folder.filePath("fifo.lis"); }

        QStringList names() const {
          return {fifo(), m_folder.filePath("null.lis"), m_folder.filePath("zero.lis")};
        }

        /**
         * Runs the action on a thread of its own and answers whether it
         * ended by itself within a few seconds. One that blocks on the
         * FIFO is then freed (a writer comes and goes, so its open returns
         * and its read ends) before the answer, so that a failing test ends.
         */
        bool endsByItself(const std::function<void()> &action) const {
          std::packaged_task<void()> task(action);
          std::future<void> done = task.get_future();
          std::thread runner(std::move(task));
          const bool ended = done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
          while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
            const int writer =
                ::open(QFile::encodeName(fifo()).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) ::close(writer);
          }
          runner.join();
          return ended;
        }

        const TemporaryFolder &folder() const { return m_folder; }

      private:
        TemporaryFolder m_folder;
    };
  }
}

#endif
