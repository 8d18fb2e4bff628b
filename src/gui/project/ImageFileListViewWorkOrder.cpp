/*
 * Asks which file list view should receive a list's images and adds them there. execute() puts the
 * question, composes the undo text and stores the answer as an index, which is all that syncRedo()
 * and syncUndo() know of it. The index counts the open views in the directory's order, and the
 * position just past the last one stands for a new view.
 */
#include "ImageFileListViewWorkOrder.h"

#include <QtDebug>

#include "Directory.h"
#include "ImageFileListWidget.h"
#include "ImageList.h"
#include "Project.h"
#include "ViewChoice.h"

namespace Tavi {
  ImageFileListViewWorkOrder::ImageFileListViewWorkOrder(Project *project) : WorkOrder(project) {
    QAction::setText(tr("View File &Names..."));
  }

  ImageFileListViewWorkOrder::ImageFileListViewWorkOrder(const ImageFileListViewWorkOrder &other)
      : WorkOrder(other) {}

  ImageFileListViewWorkOrder::~ImageFileListViewWorkOrder() = default;

  ImageFileListViewWorkOrder *ImageFileListViewWorkOrder::clone() const {
    return new ImageFileListViewWorkOrder(*this);
  }

  bool ImageFileListViewWorkOrder::isExecutable(ImageList *images) {
    return images && !images->isEmpty();
  }

  bool ImageFileListViewWorkOrder::execute() {
    if (!WorkOrder::execute()) {
      return false;
    }
    ImageList *images = imageList();
    const int count = images ? images->count() : 0;
    QStringList choices;
    for (ImageFileListWidget *view : directory()->imageFileListViews()) {
      choices << view->windowTitle();
    }
    bool accepted = true;
    const int index = ViewChoice::ask(
        choices, tr("New File List View"), tr("View to see files in"),
        tr("Which view would you like your\nimage's file names to be put into?"), &accepted);
    // The new-view entry joins the titles only after the question, so its position equals the
    // number of open views. With two views open, choices grows to three entries and index 2 means
    // a new view, while 0 and 1 name existing ones.
    choices << tr("New File List View");
    const QString name = images ? images->name() : QString();
    if (index == choices.count() - 1) {
      QUndoCommand::setText(
          name.isEmpty() ? tr("View [%1] Image File Names in new file list view").arg(count)
                         : tr("View image file names of list [%1] in new file list view").arg(name));
    }
    else {
      QUndoCommand::setText(
          name.isEmpty()
              ? tr("View [%1] Image File Names in file list view [%2]").arg(count).arg(choices[index])
              : tr("View image file names of list [%1] in file list view [%2]")
                    .arg(name)
                    .arg(choices[index]));
    }
    setInternalData(QStringList(QString::number(index)));
    return accepted;
  }

  void ImageFileListViewWorkOrder::syncRedo() {
    const int index = internalData().value(0).toInt();
    const QList<ImageFileListWidget *> views = directory()->imageFileListViews();
    // The view is looked up by position on each redo and never kept as a pointer, because
    // syncUndo() may have deleted the view that an earlier redo used. Without a view there is
    // nothing to fill, so the step ends with a warning.
    ImageFileListWidget *view = ViewChoice::viewAt(views, index, [this] { return directory()->addImageFileListView(); });
    if (!view) {
      project()->warn(tr("The file list view [%1] to show images in is not open").arg(index + 1));
      return;
    }
    view->addImages(imageList());
  }

  void ImageFileListViewWorkOrder::syncUndo() {
    const int index = internalData().value(0).toInt();
    const QList<ImageFileListWidget *> views = directory()->imageFileListViews();
    if (index == views.count() - 1 && !views.isEmpty()) {
      delete views.last();
    }
    else {
      qDebug() << "The file list view" << index << "is not the last one and stays as it is";
    }
  }
}
