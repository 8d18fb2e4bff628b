#ifndef RenameProjectWorkOrder_h
#define RenameProjectWorkOrder_h

#include "WorkOrder.h"

namespace Tavi {
  /**
   * Renames the project, undoably. Its internal data is [old name, new
   * name]; it waits only for earlier renames.
   */
  class RenameProjectWorkOrder : public WorkOrder {
      Q_OBJECT

    public:
      explicit RenameProjectWorkOrder(Project *project);
      RenameProjectWorkOrder(QString newName, Project *project);
      RenameProjectWorkOrder(const RenameProjectWorkOrder &other);
      ~RenameProjectWorkOrder() override;

      RenameProjectWorkOrder *clone() const override;

      using WorkOrder::isExecutable;
      bool isExecutable(Context context) override;
      bool execute() override;
      bool dependsOn(WorkOrder *other) const override;

      static bool isNameValid(QString nameToCheck);

    protected:
      void syncRedo() override;
      void syncUndo() override;
  };
}

#endif
