/*
 * Puts the footprints of images into a 2D footprint view and takes them out again on undo.
 * execute() asks for the view, drops images it already shows and records the view's position and
 * whether it is new. syncRedo() and syncUndo() find the view again by that position, since a view
 * may be closed and recreated between them and a stored pointer would dangle.
 */
#include "Footprint2DViewWorkOrder.h"

#include <QMessageBox>

#include "Directory.h"
#include "Image.h"
#include "ImageDisplayProperties.h"
#include "ImageList.h"
#include "MosaicSceneItem.h"
#include "MosaicSceneWidget.h"
#include "Project.h"
#include "ViewChoice.h"

namespace Tavi {
  namespace {
    //! More footprints than this at once in one view are asked about first.
    const int SlowFootprintCount = 50000;
  }

  Footprint2DViewWorkOrder::Footprint2DViewWorkOrder(Project *project) : WorkOrder(project) {
    QAction::setText(tr("View &Footprints..."));
  }

  Footprint2DViewWorkOrder::Footprint2DViewWorkOrder(const Footprint2DViewWorkOrder &other)
      : WorkOrder(other) {}

  Footprint2DViewWorkOrder::~Footprint2DViewWorkOrder() = default;

  Footprint2DViewWorkOrder *Footprint2DViewWorkOrder::clone() const {
    return new Footprint2DViewWorkOrder(*this);
  }

  // One footprintable image is enough; syncRedo() warns about the others.
  bool Footprint2DViewWorkOrder::isExecutable(ImageList *images) {
    if (!images) {
      return false;
    }
    for (Image *image : *images) {
      if (image->isFootprintable()) {
        return true;
      }
    }
    return false;
  }

  // Another order of this type can add or delete views, which changes what a stored index refers
  // to.
  bool Footprint2DViewWorkOrder::dependsOn(WorkOrder *other) const {
    return qobject_cast<Footprint2DViewWorkOrder *>(other) != nullptr;
  }

  bool Footprint2DViewWorkOrder::execute() {
    if (!WorkOrder::execute()) {
      return false;
    }
    ImageList *images = imageList();
    const int count = images ? images->count() : 0;
    // Exactly 50000 images pass without a question; 50001 ask, with No as the default button.
    if (count > SlowFootprintCount) {
      const QString question =
          tr("You are asking to open %L1 images in a 2D footprint view at once. This is "
             "possible, but will take a significant amount of time and cause overall slowness. "
             "Working with more than %L2 footprints is not recommended. Are you sure you want to "
             "view these %L1 footprints?")
              .arg(count)
              .arg(SlowFootprintCount);
      if (QMessageBox::warning(nullptr, tr("Potentially Slow Operation"), question,
                               QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::No) {
        return false;
      }
    }

    const QList<MosaicSceneWidget *> views = directory()->footprint2DViews();
    QStringList titles;
    for (MosaicSceneWidget *view : views) {
      titles << view->windowTitle();
    }
    bool accepted = true;
    const int index = ViewChoice::ask(
        titles, tr("New Footprint View"), tr("View to see footprints in"),
        tr("Which view would you like your\nimage's footprints to be put into?"), &accepted);
    const QString name = images ? images->name() : QString();
    // The index after the last title stands for a new view: with two views open, 0 and 1 are
    // existing ones and 2 is new.
    const bool newView = index == titles.count();
    if (newView) {
      QUndoCommand::setText(
          name.isEmpty() ? tr("View [%1] image footprints in new footprint view").arg(count)
                         : tr("View image footprints of list [%1] in new 2D footprint view").arg(name));
    }
    else {
      MosaicSceneWidget *view = views.value(index);
      if (view && images) {
        // What the view already shows is not added again, nor taken away by undo.
        ImageList remaining;
        for (Image *image : *images) {
          // A null result means that the view does not show the image yet.
          if (!view->cubeToMosaic(image)) {
            remaining.append(image);
          }
        }
        // The order's images are replaced just when something was left out. The name and path are
        // carried over so that the reduced list still passes for the original one.
        if (remaining.count() != images->count()) {
          remaining.setName(images->name());
          remaining.setPath(images->path());
          setData(&remaining);
        }
      }
      // Counted again because setData() may have shortened the list: 10 images of which 4 are
      // already shown give 6 in the text.
      const int left = imageList() ? imageList()->count() : 0;
      const QString title = titles.value(index);
      QUndoCommand::setText(
          name.isEmpty()
              ? tr("View [%1] image footprints in footprint view [%2]").arg(left).arg(title)
              : tr("View image footprints of list [%1] in footprint view [%2]").arg(name).arg(title));
    }
    // syncRedo() reads the index, and syncUndo() also reads the second entry to tell deleting a
    // view from removing images.
    setInternalData(QStringList{QString::number(index), newView ? "new view" : "existing view"});
    return accepted;
  }

  void Footprint2DViewWorkOrder::syncRedo() {
    const int index = internalData().value(0).toInt();
    const QList<MosaicSceneWidget *> views = directory()->footprint2DViews();
    // The function passed along creates a view, for an index that asks for a new one.
    MosaicSceneWidget *view = ViewChoice::viewAt(views, index, [this] { return directory()->addFootprint2DView(); });
    if (!view) {
      project()->warn(tr("The footprint view [%1] to show images in is not open").arg(index + 1));
      return;
    }
    ImageList footprintable;
    QList<Image *> without;
    if (ImageList *images = imageList()) {
      for (Image *image : *images) {
        if (image->isFootprintable()) {
          footprintable.append(image);
        }
        else {
          without.append(image);
        }
      }
    }
    // The images are split first so that the view receives the footprintable ones in a single
    // call.
    view->addImages(footprintable);
    for (Image *image : without) {
      project()->warn(tr("Image [%1] does not have and cannot create an associated footprint")
                          .arg(image->displayProperties()->displayName()));
    }
  }

  void Footprint2DViewWorkOrder::syncUndo() {
    const int index = internalData().value(0).toInt();
    const QList<MosaicSceneWidget *> views = directory()->footprint2DViews();
    if (internalData().value(1) == "new view") {
      if (!views.isEmpty()) {
        // Undo runs in reverse order, so the view added by this order is expected at the end of
        // the list.
        delete views.last();
      }
      return;
    }
    // The view may have been closed since the redo, so the stored index is checked before use.
    if (index < 0 || index >= views.count()) {
      project()->warn(tr("The footprint view [%1] to take images from is not open").arg(index + 1));
      return;
    }
    if (ImageList *images = imageList()) {
      for (Image *image : *images) {
        // Deleting the scene item takes the footprint out of the view. For an image without an
        // item the pointer is null, and deleting null does nothing.
        delete views[index]->cubeToMosaic(image);
      }
    }
  }
}
