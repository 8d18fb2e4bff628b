#ifndef WorkOrderFactory_h
#define WorkOrderFactory_h

#include <QString>

namespace Tavi {
  class Project;
  class WorkOrder;

  /**
   * Re-creates a work order of a project's history from the class name its
   * history element stores: a bare instance of exactly that class (the name
   * compared exactly, namespace and letter case included), owned by the caller.
   */
  class WorkOrderFactory {
    public:
      static WorkOrder *create(Project *project, QString type);

    private:
      WorkOrderFactory() = delete;
  };
}

#endif
