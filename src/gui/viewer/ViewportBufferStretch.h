#ifndef ViewportBufferStretch_h
#define ViewportBufferStretch_h

#include "ViewportBufferAction.h"

namespace Tavi {
  /**
   * The place in a buffer's queue behind which the viewport must compute a
   * new stretch: when it reaches the head, every fill queued before it has
   * brought its data, so the stretch can be made from what is shown.
   */
  class ViewportBufferStretch : public ViewportBufferAction {
    public:
      ViewportBufferStretch();
      ~ViewportBufferStretch() override;

      ActionType getActionType() const override {
        return stretch;
      }
  };
}

#endif
