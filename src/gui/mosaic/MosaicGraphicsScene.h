#ifndef MosaicGraphicsScene_h
#define MosaicGraphicsScene_h

#include <QGraphicsScene>

namespace Tavi {
  class MosaicSceneWidget;

  /**
   * The graphics scene of a footprint scene widget. A right press never
   * reaches Qt's scene handling, so it cannot change the selection; a
   * context menu over several selected items is the widget's.
   */
  class MosaicGraphicsScene : public QGraphicsScene {
      Q_OBJECT

    public:
      explicit MosaicGraphicsScene(MosaicSceneWidget *parent);
      ~MosaicGraphicsScene() override;

    protected:
      void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
      void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
  };
}

#endif
