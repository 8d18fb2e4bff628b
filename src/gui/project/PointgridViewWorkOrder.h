#ifndef PointgridViewWorkOrder_h
#define PointgridViewWorkOrder_h

#include "WorkOrder.h"

namespace Tavi {
  /**
   * "View &Network...": shows one control network in a new pointgrid view
   * of the project window. It asks nothing and keeps no internal data; its
   * undo deletes the newest pointgrid view's table editor.
   */
  class PointgridViewWorkOrder : public WorkOrder {
      Q_OBJECT

    public:
      explicit PointgridViewWorkOrder(Project *project);
      PointgridViewWorkOrder(const PointgridViewWorkOrder &other);
      ~PointgridViewWorkOrder() override;

      PointgridViewWorkOrder *clone() const override;

      using WorkOrder::isExecutable;
      bool isExecutable(QList<Control *> controls) override;
      bool execute() override;
      bool dependsOn(WorkOrder *other) const override;

    protected:
      void syncRedo() override;
      void syncUndo() override;
  };
}

#endif
