#ifndef MosaicSelectTool_h
#define MosaicSelectTool_h

#include "MosaicTool.h"

namespace Tavi {
  /**
   * Selects footprints by click, control-click and rubber-band drag: the
   * view drags a selection band while the tool is active.
   */
  class MosaicSelectTool : public MosaicTool {
      Q_OBJECT

    public:
      explicit MosaicSelectTool(MosaicSceneWidget *scene);
      ~MosaicSelectTool() override;

    public slots:
      void updateTool() override;

    protected:
      QAction *getPrimaryAction() override;
  };
}

#endif
