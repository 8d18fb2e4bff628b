#ifndef MosaicFindTool_h
#define MosaicFindTool_h

#include "MosaicTool.h"

class QLineEdit;

namespace Tavi {
  class FindSpotGraphicsItem;

  /**
   * Marks one latitude and longitude with a red dot and centres the view
   * on it; a click on the scene fills in the clicked latitude and longitude
   * and marks them. The dot belongs to the scene while it is shown and
   * stays where it was drawn when the projection changes.
   */
  class MosaicFindTool : public MosaicTool {
      Q_OBJECT

    public:
      explicit MosaicFindTool(MosaicSceneWidget *scene);
      ~MosaicFindTool() override;

      PvlObject toPvl() const override;
      void fromPvl(const PvlObject &obj) override;
      QString projectPvlObjectName() const override;

    public slots:
      void getUserGroundPoint();
      void clearPoint();
      void mouseButtonRelease(QPointF, Qt::MouseButton) override;

    protected slots:
      void updateTool() override;

    protected:
      QAction *getPrimaryAction() override;
      QWidget *getToolBarWidget() override;

    private:
      void placeSpot(QPointF point);

      QLineEdit *m_lonLineEdit;
      QLineEdit *m_latLineEdit;
      FindSpotGraphicsItem *m_findSpot;
      QAction *m_action;
  };
}

#endif
