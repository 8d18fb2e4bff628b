#ifndef MosaicPanTool_h
#define MosaicPanTool_h

#include "MosaicTool.h"

namespace Tavi {
  /**
   * Drags the view with the hand cursor; footprints cannot be selected
   * while it is active.
   */
  class MosaicPanTool : public MosaicTool {
      Q_OBJECT

    public:
      explicit MosaicPanTool(MosaicSceneWidget *scene);
      ~MosaicPanTool() override;

    public slots:
      void updateTool() override;

    protected:
      QAction *getPrimaryAction() override;
  };
}

#endif
