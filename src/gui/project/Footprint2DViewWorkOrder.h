#ifndef Footprint2DViewWorkOrder_h
#define Footprint2DViewWorkOrder_h

#include "WorkOrder.h"

namespace Tavi {
  /**
   * "View &Footprints...": shows images' footprints in a new or an
   * existing footprint view of the project window. Images the chosen view
   * already shows are left out; images without a footprint become project
   * warnings. Its internal data are the view's index and "new view" or
   * "existing view".
   */
  class Footprint2DViewWorkOrder : public WorkOrder {
      Q_OBJECT

    public:
      explicit Footprint2DViewWorkOrder(Project *project);
      Footprint2DViewWorkOrder(const Footprint2DViewWorkOrder &other);
      ~Footprint2DViewWorkOrder() override;

      Footprint2DViewWorkOrder *clone() const override;

      using WorkOrder::isExecutable;
      bool isExecutable(ImageList *images) override;
      bool execute() override;
      bool dependsOn(WorkOrder *other) const override;

    protected:
      void syncRedo() override;
      void syncUndo() override;
  };
}

#endif
