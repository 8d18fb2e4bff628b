/*
 * Lets the user put images' DN data into a cube DN view, as an undoable work order. execute() does
 * the asking: it confirms large requests, offers the open views and a new one, and stores the
 * choice as internal data. syncRedo() and syncUndo() ask nothing and work from those data alone,
 * so execute() must have filled them first. The stored index is a position in
 * Directory::cubeDnViews().
 */
#include "CubeViewportViewWorkOrder.h"

#include <QMdiSubWindow>
#include <QMessageBox>
#include <QtDebug>

#include "Directory.h"
#include "ImageList.h"
#include "Project.h"
#include "ViewChoice.h"
#include "Workspace.h"

namespace Tavi {
  CubeViewportViewWorkOrder::CubeViewportViewWorkOrder(Project *project) : WorkOrder(project) {
    QAction::setText(tr("View Raw &Cubes..."));
  }

  CubeViewportViewWorkOrder::CubeViewportViewWorkOrder(const CubeViewportViewWorkOrder &other)
      : WorkOrder(other) {}

  CubeViewportViewWorkOrder::~CubeViewportViewWorkOrder() = default;

  CubeViewportViewWorkOrder *CubeViewportViewWorkOrder::clone() const {
    return new CubeViewportViewWorkOrder(*this);
  }

  bool CubeViewportViewWorkOrder::isExecutable(ImageList *images) {
    return images && images->count() > 0 && images->count() < 50;
  }

  bool CubeViewportViewWorkOrder::dependsOn(WorkOrder *other) const {
    // Orders of this kind depend on one another because the stored index is a position among the
    // open views, which another such order can shift by adding or deleting a view.
    return qobject_cast<CubeViewportViewWorkOrder *>(other) != nullptr;
  }

  bool CubeViewportViewWorkOrder::execute() {
    if (!WorkOrder::execute()) {
      return false;
    }
    ImageList *images = imageList();
    const int count = images ? images->count() : 0;
    // 10 images open without a question, 11 bring up the warning.
    if (count > 10) {
      const QString question =
          tr("You are asking to open %L1 images' DN data at once in a cubescope-like view. "
             "Working with more than %L2 cubes in this way is not recommended. Are you sure you "
             "want to view these %L1 cubes?")
              .arg(count)
              .arg(10);
      if (QMessageBox::warning(nullptr, tr("Potentially Slow Operation"), question,
                               QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::No) {
        return false;
      }
    }

    QStringList choices;
    for (Workspace *view : directory()->cubeDnViews()) {
      choices << view->windowTitle();
    }
    bool accepted = true;
    const int index = ViewChoice::ask(
        choices, tr("New Cube DN View"), tr("View to see cubes in"),
        tr("Which view would you like your\nimage's DN data to be put into?"), &accepted);
    // Added after the dialog, so that the last position stands for a new view: with two views
    // open, indexes 0 and 1 are those views and 2 is the new one. It also keeps choices[index]
    // valid for each of them.
    choices << tr("New Cube DN View");
    const QString name = images ? images->name() : QString();
    const bool newView = index == choices.count() - 1;
    if (newView) {
      QUndoCommand::setText(name.isEmpty()
                                ? tr("View [%1] image DN data in new cube DN view").arg(count)
                                : tr("View image DN data of list [%1] in new cube DN view").arg(name));
    }
    else {
      QUndoCommand::setText(
          name.isEmpty()
              ? tr("View [%1] image DN data in cube DN view [%2]").arg(count).arg(choices[index])
              : tr("View image DN data of list [%1] in cube DN view [%2]")
                    .arg(name)
                    .arg(choices[index]));
    }
    setInternalData(QStringList{QString::number(index), newView ? "new view" : "existing view"});
    return accepted;
  }

  void CubeViewportViewWorkOrder::syncRedo() {
    const int index = internalData().value(0).toInt();
    const QList<Workspace *> views = directory()->cubeDnViews();
    // The index is looked up among the views open now, which may differ from those open when the
    // user chose. The callback lets the lookup create the view when one is needed.
    Workspace *view = ViewChoice::viewAt(views, index, [this] { return directory()->addCubeDnView(); });
    if (!view) {
      project()->warn(tr("The cube DN view [%1] to show images in is not open").arg(index + 1));
      return;
    }
    view->addImages(imageList());
  }

  void CubeViewportViewWorkOrder::syncUndo() {
    const int index = internalData().value(0).toInt();
    const QList<Workspace *> views = directory()->cubeDnViews();
    if (internalData().value(1) == "new view") {
      // Directory appends new views at the end of its list, so the one to take back is the last.
      // Its images go with it.
      if (!views.isEmpty()) {
        delete views.last();
      }
      return;
    }
    if (index < 0 || index >= views.count()) {
      project()->warn(tr("The cube DN view [%1] to take images from is not open").arg(index + 1));
      return;
    }
    Workspace *view = views[index];
    view->cubeViewportList();
    if (ImageList *images = imageList()) {
      for (Image *image : *images) {
        if (QWidget *content = view->imageToMdiWidget(image)) {
          // The image's widget lies inside an MDI sub window, and deleting that window takes the
          // widget along. If the parent is of another type the cast gives null, and deleting null
          // does nothing.
          delete qobject_cast<QMdiSubWindow *>(content->parentWidget());
        }
      }
    }
  }
}
