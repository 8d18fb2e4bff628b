/*
 * Keeps an undoable z-order move in one string list: item 0 is the view's window title, the items
 * after it are z values in image order. moveImages finds the view, runs the given move and stores
 * the z values it returns; restoreZPositions reads them back, so they must have been stored first.
 * Both look the view up by title at the time of use instead of holding a pointer, so a closed view
 * ends in a warning and no move.
 */
#include "MosaicSceneWorkOrder.h"

#include <QProgressDialog>
#include <QPushButton>

#include "Directory.h"
#include "ImageList.h"
#include "MosaicSceneWidget.h"
#include "Project.h"

namespace Tavi {
  MosaicSceneWorkOrder::MosaicSceneWorkOrder(QString actionText, MosaicSceneWidget *scene,
                                             Project *project)
      : WorkOrder(project) {
    // Both base classes have a setText, so each call names its base: the action shows the bare
    // text, the undo entry adds the window title. The scene is read here and must not be null.
    QAction::setText(actionText);
    QUndoCommand::setText(tr("%1 on [%2]").arg(actionText).arg(scene->windowTitle()));
    setInternalData(QStringList{scene->windowTitle()});
  }

  MosaicSceneWorkOrder::MosaicSceneWorkOrder(Project *project) : WorkOrder(project) {}

  MosaicSceneWorkOrder::MosaicSceneWorkOrder(const MosaicSceneWorkOrder &other) : WorkOrder(other) {}

  MosaicSceneWorkOrder::~MosaicSceneWorkOrder() = default;

  MosaicSceneWidget *MosaicSceneWorkOrder::scene() {
    const QString title = internalData().value(0);
    MosaicSceneWidget *found = nullptr;
    if (directory()) {
      for (MosaicSceneWidget *view : directory()->footprint2DViews()) {
        if (view->windowTitle() == title) {
          found = view;
        }
      }
    }
    return found;
  }

  MosaicSceneWidget *MosaicSceneWorkOrder::sceneOrWarn() {
    MosaicSceneWidget *view = scene();
    if (!view && project()) {
      project()->warn(tr("The footprint view [%1] is not open; the z order is left as it is")
                          .arg(internalData().value(0)));
    }
    return view;
  }

  void MosaicSceneWorkOrder::moveImages(QList<double> (MosaicSceneWidget::*move)(ImageList *)) {
    if (MosaicSceneWidget *view = sceneOrWarn()) {
      storeZPositions((view->*move)(imageList()));
    }
  }

  // Keeps item 0, the title, and drops older values, so a repeated redo does not lengthen the
  // list: 2.6 and 5.0 are stored as "3" and "5" after the title.
  void MosaicSceneWorkOrder::storeZPositions(QList<double> zValues) {
    QStringList data = internalData().mid(0, 1);
    for (double z : zValues) {
      data.append(QString::number(qRound(z)));
    }
    setInternalData(data);
  }

  void MosaicSceneWorkOrder::restoreZPositions(bool shift) {
    const QStringList zValues = internalData().mid(1);
    ImageList *images = imageList();
    const int count = images ? images->count() : 0;
    MosaicSceneWidget *view = sceneOrWarn();
    if (!view) {
      return;
    }
    // A damaged history may hold fewer values than images: nothing is moved then.
    if (zValues.count() < count) {
      if (project()) {
        project()->warn(tr("The z order on [%1] holds %2 values for %3 images and is left as it is")
                            .arg(internalData().value(0)).arg(zValues.count()).arg(count));
      }
      return;
    }

    QProgressDialog progress(tr("Restoring Z Values"), QString(), 0, count);
    progress.setCancelButton(nullptr);
    // Value i belongs to image i, and surplus values are ignored. Without an image list the count
    // is 0, so the null pointer is never dereferenced.
    for (int i = count - 1; i >= 0; i--) {
      view->moveZ((*images)[i], qRound(zValues[i].toDouble()), shift);
      progress.setValue(progress.value() + 1);
    }
    progress.close();
  }
}
