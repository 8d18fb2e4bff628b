#ifndef ExportControlNetWorkOrder_h
#define ExportControlNetWorkOrder_h

#include <QString>

#include "WorkOrder.h"

namespace Tavi {
  /**
   * "&Export Control Network...": writes one project network, chosen or
   * selected, to a file as binary version 2. Errors become project
   * warnings. It declines while the project holds no network, and a redo
   * whose network has left the project warns and writes nothing.
   */
  class ExportControlNetWorkOrder : public WorkOrder {
      Q_OBJECT

    public:
      explicit ExportControlNetWorkOrder(Project *project);
      ExportControlNetWorkOrder(const ExportControlNetWorkOrder &other);
      ~ExportControlNetWorkOrder() override;

      ExportControlNetWorkOrder *clone() const override;

      using WorkOrder::isExecutable;
      bool isExecutable(QList<Control *> controls) override;
      bool execute() override;

    protected:
      void asyncRedo() override;
      void postSyncRedo() override;

    private:
      QString m_warning;
  };
}

#endif
