#ifndef ExportImagesWorkOrder_h
#define ExportImagesWorkOrder_h

#include <memory>

#include <QMutex>
#include <QSet>
#include <QString>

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
      //! Exports one image; copies share the collected errors, their count and the names written.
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

          QString m_destination;
          QMutex m_errorsLock;
          std::shared_ptr<IException> m_errors;
          std::shared_ptr<int> m_numErrors;
          std::shared_ptr<QSet<QString>> m_written;
      };

      QString m_warning;
  };
}

#endif
