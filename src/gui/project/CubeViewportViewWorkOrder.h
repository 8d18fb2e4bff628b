#ifndef CubeViewportViewWorkOrder_h
#define CubeViewportViewWorkOrder_h

#include "WorkOrder.h"

namespace Tavi {
  /**
   * "View Raw &Cubes...": shows 1 to 49 images' DN data in a new or an
   * existing cube DN view of the project window. Its internal data are the
   * view's index and "new view" or "existing view".
   */
  class CubeViewportViewWorkOrder : public WorkOrder {
      Q_OBJECT

    public:
      explicit CubeViewportViewWorkOrder(Project *project);
      CubeViewportViewWorkOrder(const CubeViewportViewWorkOrder &other);
      ~CubeViewportViewWorkOrder() override;

      CubeViewportViewWorkOrder *clone() const override;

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
