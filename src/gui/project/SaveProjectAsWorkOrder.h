#ifndef SaveProjectAsWorkOrder_h
#define SaveProjectAsWorkOrder_h

#include "WorkOrder.h"

namespace Tavi {
  /**
   * Writes a complete copy of the project into a new folder; the project
   * goes on working in its own folder.
   */
  class SaveProjectAsWorkOrder : public WorkOrder {
      Q_OBJECT

    public:
      explicit SaveProjectAsWorkOrder(Project *project);
      SaveProjectAsWorkOrder(const SaveProjectAsWorkOrder &other);
      ~SaveProjectAsWorkOrder() override;

      SaveProjectAsWorkOrder *clone() const override;
      bool execute() override;
  };
}

#endif
