#ifndef MoveDownOneSceneWorkOrder_h
#define MoveDownOneSceneWorkOrder_h

#include "MosaicSceneWorkOrder.h"

namespace Tavi {
  //! "Send Backward": moves footprints of a footprint view down one step; undo puts their old z values back.
  class MoveDownOneSceneWorkOrder : public MosaicSceneWorkOrder {
      Q_OBJECT

    public:
      MoveDownOneSceneWorkOrder(MosaicSceneWidget *scene, Project *project);
      explicit MoveDownOneSceneWorkOrder(Project *project);
      MoveDownOneSceneWorkOrder(const MoveDownOneSceneWorkOrder &other);
      ~MoveDownOneSceneWorkOrder() override;

      MoveDownOneSceneWorkOrder *clone() const override;

    protected:
      void syncRedo() override;
      void syncUndo() override;
  };
}

#endif
