#ifndef MoveUpOneSceneWorkOrder_h
#define MoveUpOneSceneWorkOrder_h

#include "MosaicSceneWorkOrder.h"

namespace Tavi {
  //! "Bring Forward": moves footprints of a footprint view up one step; undo puts their old z values back.
  class MoveUpOneSceneWorkOrder : public MosaicSceneWorkOrder {
      Q_OBJECT

    public:
      MoveUpOneSceneWorkOrder(MosaicSceneWidget *scene, Project *project);
      explicit MoveUpOneSceneWorkOrder(Project *project);
      MoveUpOneSceneWorkOrder(const MoveUpOneSceneWorkOrder &other);
      ~MoveUpOneSceneWorkOrder() override;

      MoveUpOneSceneWorkOrder *clone() const override;

    protected:
      void syncRedo() override;
      void syncUndo() override;
  };
}

#endif
