#ifndef ExportImagesWorkOrder_h
#define ExportImagesWorkOrder_h

#include <memory>
#include <mutex>

#include <QSet>
#include <QString>

#include "HandedOverCopy.h"
#include "IException.h"
#include "WorkOrder.h"

namespace Tavi {
  class Image;

  /**
   * Copies project images into a folder outside the project as stand-alone
   * "<base name>.cub" cubes, in parallel; failures become one project
   * warning with a summary. Cubes of the same name already in the chosen
   * folder are replaced; within one export, a second image of a base name
   * already written is skipped with an error.
   */
  class ExportImagesWorkOrder : public WorkOrder {
      Q_OBJECT

    public:
      explicit ExportImagesWorkOrder(Project *project);
      ExportImagesWorkOrder(const ExportImagesWorkOrder &other);
      ~ExportImagesWorkOrder() override;

      ExportImagesWorkOrder *clone() const override;

      using WorkOrder::isExecutable;
      bool isExecutable(ImageList *images) override;
      bool execute() override;

    protected:
      void asyncRedo() override;
      void postSyncRedo() override;

    private:
      /**
       * Exports one image. Copies share the collected errors, their count and
       * the names written, under one lock they share with them (a standard
       * mutex, which the thread sanitizer sees).
       */
      class ProjectImageExportFunctor {
        public:
          typedef void *result_type;

          explicit ProjectImageExportFunctor(QString destination);
          ProjectImageExportFunctor(const ProjectImageExportFunctor &other);
          ~ProjectImageExportFunctor();

          void *operator()(Image *const &imageToExport);
          IException errors() const;

        private:
          void addError(const IException &error);

          struct Outcome {
            std::mutex lock;
            IException errors;
            int numErrors = 0;
            QSet<QString> written;
          };

          QString m_destination;
          std::shared_ptr<Outcome> m_outcome;
          //! Last: each copy Qt makes hands itself over to the pool thread that calls it.
          HandedOverCopy m_handOver;
      };

      QString m_warning;
  };
}

#endif
