#ifndef MoveToTopSceneWorkOrder_h
#define MoveToTopSceneWorkOrder_h

#include "MosaicSceneWorkOrder.h"

namespace Tavi {
  //! "Bring to Front": moves footprints of a footprint view to the top; undo puts their old z values back.
  class MoveToTopSceneWorkOrder : public MosaicSceneWorkOrder {
      Q_OBJECT

    public:
      MoveToTopSceneWorkOrder(MosaicSceneWidget *scene, Project *project);
      explicit MoveToTopSceneWorkOrder(Project *project);
      MoveToTopSceneWorkOrder(const MoveToTopSceneWorkOrder &other);
      ~MoveToTopSceneWorkOrder() override;

      MoveToTopSceneWorkOrder *clone() const override;

    protected:
      void syncRedo() override;
      void syncUndo() override;
  };
}

#endif
