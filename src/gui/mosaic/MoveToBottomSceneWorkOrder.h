#ifndef MoveToBottomSceneWorkOrder_h
#define MoveToBottomSceneWorkOrder_h

#include "MosaicSceneWorkOrder.h"

namespace Tavi {
  //! "Send to Back": moves footprints of a footprint view to the bottom; undo puts their old z values back.
  class MoveToBottomSceneWorkOrder : public MosaicSceneWorkOrder {
      Q_OBJECT

    public:
      MoveToBottomSceneWorkOrder(MosaicSceneWidget *scene, Project *project);
      explicit MoveToBottomSceneWorkOrder(Project *project);
      MoveToBottomSceneWorkOrder(const MoveToBottomSceneWorkOrder &other);
      ~MoveToBottomSceneWorkOrder() override;

      MoveToBottomSceneWorkOrder *clone() const override;

    protected:
      void syncRedo() override;
      void syncUndo() override;
  };
}

#endif
