#ifndef ImportControlNetWorkOrder_h
#define ImportControlNetWorkOrder_h

#include <memory>
#include <mutex>

#include <QFutureWatcher>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>

#include "FileName.h"
#include "HandedOverCopy.h"
#include "IException.h"
#include "WorkOrder.h"

namespace Tavi {
  class Control;
  class Progress;

  /**
   * "Import &Control Networks...": copies chosen network files in parallel
   * into a new numbered folder below the project's network root (read, then
   * written as binary version 2) and hands each control to the project as
   * soon as it is ready. A file that fails becomes a project warning naming
   * it, with why beneath; the networks delivered stay. Undo removes exactly
   * the list this order's redo filled, once the reading has finished.
   */
  class ImportControlNetWorkOrder : public WorkOrder {
      Q_OBJECT

    public:
      explicit ImportControlNetWorkOrder(Project *project);
      ImportControlNetWorkOrder(const ImportControlNetWorkOrder &other);
      ~ImportControlNetWorkOrder() override;

      ImportControlNetWorkOrder *clone() const override;
      bool execute() override;

    protected:
      void syncRedo() override;
      void asyncRedo() override;
      void postSyncRedo() override;
      void syncUndo() override;

    private slots:
      void cnetReady(int ready);

    private:
      //! Reads one network and writes it into the destination folder; null (and an error kept) on failure.
      class CreateControlsFunctor {
        public:
          typedef Control *result_type;

          CreateControlsFunctor(Project *project, QString destinationPath, QThread *targetThread);
          Control *operator()(const QPair<FileName, Progress *> &cnetFileNameAndProgress) const;
          //! Why the file failed, as its copies kept it; empty when it did not.
          IException failure(const QString &fileName) const;

        private:
          //! What the copies share: the failures by file name, under their one lock.
          struct Failures {
            std::mutex lock;
            QMap<QString, IException> byFileName;
          };

          Project *m_project;
          //! The folder's canonical path, a plain string: copies of one QDir on several
          //! threads would fill the cache they share at once.
          QString m_destinationPath;
          QThread *m_targetThread;
          std::shared_ptr<Failures> m_failures;
          //! Last: each copy Qt makes hands itself over to the pool thread that calls it.
          HandedOverCopy m_handOver;
      };

      void connectWatcher();

      QFutureWatcher<Control *> *m_watcher;
      //! The reading of the last redo, which keeps why its files failed.
      std::unique_ptr<CreateControlsFunctor> m_reading;
      QList<Progress *> m_readProgresses;
      //! The indexes of the reads handed to the project (or named as failed) so far.
      QSet<int> m_deliveredReads;
      //! The folder the last redo filled, the files it read, those that failed and those it skipped.
      QString m_listName;
      QStringList m_readFiles;
      QStringList m_failedFiles;
      QStringList m_duplicateFiles;
      //! Files not read because their names hold a "$".
      QStringList m_dollarFiles;
  };
}

#endif
