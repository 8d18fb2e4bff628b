/*
 * Filters the mouse and context menu events of the scene before Qt's own handling sees them.
 */
#include "MosaicGraphicsScene.h"

#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>

#include "MosaicSceneWidget.h"

namespace Tavi {
  MosaicGraphicsScene::MosaicGraphicsScene(MosaicSceneWidget *parent) : QGraphicsScene(parent) {
  }

  MosaicGraphicsScene::~MosaicGraphicsScene() = default;

  void MosaicGraphicsScene::contextMenuEvent(QGraphicsSceneContextMenuEvent *event) {
    MosaicSceneWidget *widget = qobject_cast<MosaicSceneWidget *>(parent());
    // The widget is asked last, and if it returns false the event still goes on to Qt, as it does
    // with one selected item or none.
    if (selectedItems().count() > 1 && widget && widget->contextMenuEvent(event)) {
      return;
    }
    QGraphicsScene::contextMenuEvent(event);
  }

  void MosaicGraphicsScene::mousePressEvent(QGraphicsSceneMouseEvent *event) {
    if (event->button() == Qt::RightButton) {
      event->accept();
      return;
    }
    QGraphicsScene::mousePressEvent(event);
  }
}
