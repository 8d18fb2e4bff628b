#ifndef ConcurrentControlNetReader_h
#define ConcurrentControlNetReader_h

#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QStringList>

#include "FileName.h"
#include "HandedOverCopy.h"

class QThread;
class QTimer;

namespace Tavi {
  class Control;
  class Progress;
  class ProgressBar;

  /**
   * Reads many control network files at once on the global thread pool and
   * hands the controls back, batch by batch in the order of their names, to
   * the thread that asked. Names queued while a batch runs form the next
   * batch. Each file counts 1000 units on the reader's progress bar, polled
   * every 100 ms from the pool tasks' own step counters.
   *
   * A file that cannot be read is printed and left out; the rest of its
   * batch is still delivered and the reader stays usable.
   */
  class ConcurrentControlNetReader : public QObject {
      Q_OBJECT

    public:
      ConcurrentControlNetReader();
      ~ConcurrentControlNetReader() override;

      void read(QString filename);
      void read(QStringList filenames);

      //! Null once its owner's window destroyed it.
      ProgressBar *progressBar();

    signals:
      void networksReady(QList<Control *>);

    private slots:
      void updateProgressValue();
      void mappedFinished();

    private:
      class FileNameToControlFunctor {
        public:
          typedef Control *result_type;

          explicit FileNameToControlFunctor(QThread *targetThread);
          Control *operator()(const QPair<FileName, Progress *> &fileNameAndProgress) const;

        private:
          QThread *m_targetThread;
          //! Last: each copy Qt makes hands itself over to the pool thread that calls it.
          HandedOverCopy m_handOver;
      };

      void initProgress();
      void start();

      QFutureWatcher<Control *> *m_watcher;
      QStringList m_backlog;
      bool m_mappedRunning;
      QList<Progress *> m_progress;
      QPointer<ProgressBar> m_progressBar;
      QPointer<QTimer> m_progressUpdateTimer;
  };
}

#endif
