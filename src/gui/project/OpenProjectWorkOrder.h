#ifndef OpenProjectWorkOrder_h
#define OpenProjectWorkOrder_h

#include "WorkOrder.h"

namespace Tavi {
  /**
   * Opens an existing project folder into a project that has done no work
   * yet. The first one made in a program run started with a single
   * argument asks, once, for that folder to be opened from the event loop.
   */
  class OpenProjectWorkOrder : public WorkOrder {
      Q_OBJECT

    public:
      explicit OpenProjectWorkOrder(Project *project);
      OpenProjectWorkOrder(const OpenProjectWorkOrder &other);
      ~OpenProjectWorkOrder() override;

      OpenProjectWorkOrder *clone() const override;
      bool execute() override;

      //! Lets the next one made ask for the command-line project again (a process-wide flag).
      static void resetCommandLineRequest();

    signals:
      void openProjectFromCommandLine(QString);
  };
}

#endif
