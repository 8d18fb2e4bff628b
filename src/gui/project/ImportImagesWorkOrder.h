#ifndef ImportImagesWorkOrder_h
#define ImportImagesWorkOrder_h

#include <memory>
#include <mutex>

#include <QPointer>
#include <QString>

#include "HandedOverCopy.h"
#include "IException.h"
#include "WorkOrder.h"

class QThread;

namespace Tavi {
  class Cube;
  class FileName;
  class ImageList;

  /**
   * "Import &Images...": brings chosen cubes (and the cubes named in ".lis"
   * files) into a new numbered image folder of the project as external
   * labels (".ecub") that refer to the source DN file or, with copy, to a
   * copy of it beside them. Conversion runs in parallel on the global thread
   * pool; failures are collected into one project warning, and after 20 of
   * them the files not yet started are skipped. Undo deletes exactly the
   * list this order's redo filled.
   */
  class ImportImagesWorkOrder : public WorkOrder {
      Q_OBJECT

    public:
      explicit ImportImagesWorkOrder(Project *project);
      ImportImagesWorkOrder(const ImportImagesWorkOrder &other);
      ~ImportImagesWorkOrder() override;

      ImportImagesWorkOrder *clone() const override;
      bool execute() override;

    protected:
      void asyncRedo() override;
      void postSyncRedo() override;
      void asyncUndo() override;
      void postSyncUndo() override;

    private:
      /**
       * Turns one source file into a project cube in the destination folder;
       * copies share the collected errors and their count, under one lock
       * (a standard mutex, which the thread sanitizer sees). Null on failure.
       */
      class OriginalFileToProjectCubeFunctor {
        public:
          typedef Cube *result_type;

          OriginalFileToProjectCubeFunctor(QThread *guiThread, QString destinationPath,
                                           bool copyDnData);
          OriginalFileToProjectCubeFunctor(const OriginalFileToProjectCubeFunctor &other);
          ~OriginalFileToProjectCubeFunctor();

          Cube *operator()(const FileName &original);
          IException errors() const;

        private:
          //! What the copies share: the errors and their count, under their one lock.
          struct Outcome {
            std::mutex lock;
            IException errors;
            int numErrors = 0;
          };

          bool tooManyErrors() const;

          //! The folder's absolute path, a plain string: copies of one QDir on several
          //! threads would fill the cache they share at once.
          QString m_destinationPath;
          bool m_copyDnData;
          QThread *m_guiThread;
          std::shared_ptr<Outcome> m_outcome;
          //! Last: each copy Qt makes hands itself over to the pool thread that calls it.
          HandedOverCopy m_handOver;
      };

      void importConfirmedImages(QStringList confirmedImages, bool copyDnData);

      ImageList *m_newImages;
      QString m_warning;
      //! The list folder the last redo filled; undo removes only that list.
      QString m_listName;
  };
}

#endif
