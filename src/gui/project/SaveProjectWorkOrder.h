#ifndef SaveProjectWorkOrder_h
#define SaveProjectWorkOrder_h

#include "WorkOrder.h"

namespace Tavi {
  /**
   * Saves the project: a temporary project asks for a folder and moves
   * there, a real one is saved in place. Leaves the project clean; a
   * temporary project whose folder was not chosen is left as it was, and
   * the save records nothing.
   */
  class SaveProjectWorkOrder : public WorkOrder {
      Q_OBJECT

    public:
      explicit SaveProjectWorkOrder(Project *project);
      SaveProjectWorkOrder(const SaveProjectWorkOrder &other);
      ~SaveProjectWorkOrder() override;

      SaveProjectWorkOrder *clone() const override;
      bool execute() override;
  };
}

#endif
