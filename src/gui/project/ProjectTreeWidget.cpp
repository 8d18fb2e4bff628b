/*
 * Shows the project as a tree and turns what the user does there into work orders and menus. The
 * constructor builds the fixed rows, then connects to the project, whose signals add rows for
 * control lists and networks and refresh the name. A name typed into the project row is not kept
 * there: the row goes back to the current name, a work order goes to the project, and the row
 * changes once the project signals nameChanged. Selection changes are passed on to the list and
 * network rows, and a right click collects the selected lists and networks to ask for their
 * actions.
 */
#include "ProjectTreeWidget.h"

#include <memory>

#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>

#include "Control.h"
#include "ControlGroupTreeWidgetItem.h"
#include "ControlList.h"
#include "ControlTreeWidgetItem.h"
#include "Directory.h"
#include "FileName.h"
#include "ImageGroupTreeWidgetItem.h"
#include "ImageList.h"
#include "Project.h"
#include "ProjectIcons.h"
#include "RenameProjectWorkOrder.h"

namespace Tavi {
  ProjectTreeWidget::ProjectTreeWidget(Directory *directory, QWidget *parent)
      : QTreeWidget(parent), m_directory(directory), m_ignoreItemChanges(false) {
    setHeaderHidden(true);
    initProjectTree();

    // Connected after the fixed rows are built, so that making them reaches none of these slots.
    connect(this, SIGNAL(itemSelectionChanged()), this, SLOT(onSelectionChanged()));
    connect(this, SIGNAL(itemChanged(QTreeWidgetItem *, int)), this,
            SLOT(onItemChanged(QTreeWidgetItem *, int)));
    Project *project = m_directory->project();
    connect(project, SIGNAL(nameChanged(QString)), this, SLOT(onProjectNameChanged()));
    connect(project, SIGNAL(controlListAdded(ControlList *)), this,
            SLOT(addControlGroup(ControlList *)));
    connect(project, SIGNAL(controlAdded(Control *)), this, SLOT(addControl(Control *)));
    // Queued, so that the editor opens again from the event loop, once the edit that raised
    // itemChanged has ended, and not from within that edit.
    connect(this, SIGNAL(delayedEnableEditing(QTreeWidgetItem *)), this,
            SLOT(enableEditing(QTreeWidgetItem *)), Qt::QueuedConnection);
  }

  ProjectTreeWidget::~ProjectTreeWidget() = default;

  // The new row is in the parent's tree at once and belongs to it. Its flags leave out
  // ItemIsEditable, so a folder cannot be renamed in place as the project row can.
  QTreeWidgetItem *ProjectTreeWidget::folderRow(QTreeWidgetItem *parent, const QString &text,
                                                const QString &icon) {
    QTreeWidgetItem *row = new QTreeWidgetItem(parent);
    row->setText(0, text);
    row->setIcon(0, ProjectIcons::icon(icon));
    row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    row->setExpanded(true);
    return row;
  }

  void ProjectTreeWidget::initProjectTree() {
    m_projectItem = new QTreeWidgetItem;
    m_projectItem->setIcon(0, ProjectIcons::icon(":data"));
    m_projectItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    // The row must be in the tree before it is expanded: setExpanded() does nothing for an item
    // that has no tree widget.
    insertTopLevelItem(0, m_projectItem);
    onProjectNameChanged();
    m_projectItem->setExpanded(true);

    m_controlNetworksItem = folderRow(m_projectItem, tr("Control Networks"), ":layers");
    m_imagesItem = folderRow(m_projectItem, tr("Images"), ":pictures");
    m_shapeModelsItem = folderRow(m_projectItem, tr("Shape Models"), ":dem");
    m_targetBodyItem = folderRow(m_projectItem, tr("Target Body"), ":moonPhase");
    m_spacecraftItem = folderRow(m_projectItem, tr("Spacecraft"), ":spacecraft");
    m_resultsItem = folderRow(m_projectItem, tr("Results"), ":results");
    for (QTreeWidgetItem *row : {m_controlNetworksItem, m_imagesItem, m_shapeModelsItem,
                                 m_targetBodyItem, m_spacecraftItem, m_resultsItem}) {
      row->setExpanded(true);
    }
  }

  void ProjectTreeWidget::addImageGroup(ImageList *images) {
    // A list that already has a row gets no second one, so announcing the same list twice is
    // harmless.
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
      ImageGroupTreeWidgetItem *row = dynamic_cast<ImageGroupTreeWidgetItem *>(*it);
      if (row && row->imageList() == images) {
        return;
      }
    }
    m_imagesItem->addChild(new ImageGroupTreeWidgetItem(images));
  }

  void ProjectTreeWidget::addControlGroup(ControlList *controlList) {
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
      ControlGroupTreeWidgetItem *row = dynamic_cast<ControlGroupTreeWidgetItem *>(*it);
      if (row && row->controlList() == controlList) {
        return;
      }
    }
    m_controlNetworksItem->addChild(new ControlGroupTreeWidgetItem(controlList));
  }

  // Finds the parent row by text: a network stored as cnets/net1/a.net goes below the first row
  // that reads exactly "net1". The list's row must therefore exist before its networks are
  // announced; with no such row the network is not shown.
  void ProjectTreeWidget::addControl(Control *control) {
    const QString folder = FileName(control->fileName()).dir().dirName();
    const QList<QTreeWidgetItem *> found =
        findItems(folder, Qt::MatchExactly | Qt::MatchRecursive);
    if (!found.isEmpty()) {
      found.first()->addChild(new ControlTreeWidgetItem(control));
    }
  }

  void ProjectTreeWidget::enableEditing(QTreeWidgetItem *item) {
    editItem(item, 0);
  }

  // Reacts only to the user's edits of the project's name. Changes to other rows or columns are
  // ignored, as are those onProjectNameChanged() makes itself.
  void ProjectTreeWidget::onItemChanged(QTreeWidgetItem *item, int column) {
    if (m_ignoreItemChanges || item != m_projectItem || column != 0) {
      return;
    }
    // The typed text must be read first, since the next call overwrites it with the project's
    // present name. If "A" is edited to "B", the row reads "A" again until the rename has run, so
    // a rename that is refused leaves nothing to restore.
    const QString newName = item->text(0);
    onProjectNameChanged();
    Project *project = m_directory->project();
    if (RenameProjectWorkOrder::isNameValid(newName)) {
      project->addToProject(new RenameProjectWorkOrder(newName, project));
    }
    else {
      QMessageBox::critical(nullptr, tr("Invalid Project Name"),
                            tr("Project name [%1] is not valid").arg(newName));
      emit delayedEnableEditing(m_projectItem);
    }
  }

  // setText() emits itemChanged before it returns; without the flag, onItemChanged() would take
  // the refresh for a user's edit and add another rename.
  void ProjectTreeWidget::onProjectNameChanged() {
    m_ignoreItemChanges = true;
    m_projectItem->setText(0, m_directory->project()->name());
    m_ignoreItemChanges = false;
  }

  void ProjectTreeWidget::onSelectionChanged() {
    // The signal does not say which rows changed, so each list and network row is told, including
    // those just deselected, which have to clear their mark.
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
      if (ImageGroupTreeWidgetItem *images = dynamic_cast<ImageGroupTreeWidgetItem *>(*it)) {
        images->selectionChanged();
      }
      else if (ControlGroupTreeWidgetItem *controls =
                   dynamic_cast<ControlGroupTreeWidgetItem *>(*it)) {
        controls->selectionChanged();
      }
      else if (ControlTreeWidgetItem *control = dynamic_cast<ControlTreeWidgetItem *>(*it)) {
        control->selectionChanged();
      }
    }
  }

  void ProjectTreeWidget::contextMenuEvent(QContextMenuEvent *event) {
    QMenu menu;
    // The combined list of several selected image lists belongs to the menu.
    std::unique_ptr<ImageList> combined;
    ImageList *images = nullptr;
    QList<Control *> controls;
    bool projectSelected = false;
    for (QTreeWidgetItem *item : selectedItems()) {
      projectSelected = projectSelected || item == m_projectItem;
      // A row whose list or network is gone waits for its own deletion: it offers nothing.
      ImageGroupTreeWidgetItem *group = dynamic_cast<ImageGroupTreeWidgetItem *>(item);
      ControlTreeWidgetItem *control = dynamic_cast<ControlTreeWidgetItem *>(item);
      if (group && group->imageList()) {
        if (!images) {
          images = group->imageList();
        }
        else {
          // One selected list is used as it is; from the second on, a copy is extended, so that
          // the project's own list does not grow. With lists of 3 and 2 images selected, the copy
          // starts with 3 and ends with 5, and a third list is appended to the same copy.
          if (!combined) {
            combined = std::make_unique<ImageList>(*images);
            images = combined.get();
          }
          combined->append(*group->imageList());
        }
      }
      else if (control && control->control()) {
        controls.append(control->control());
      }
      else if (dynamic_cast<ControlGroupTreeWidgetItem *>(item)) {
        // A selected network list stands for the networks below it: with three child rows, one of
        // which has lost its network, two are added.
        for (int i = 0; i < item->childCount(); i++) {
          ControlTreeWidgetItem *child = dynamic_cast<ControlTreeWidgetItem *>(item->child(i));
          if (child && child->control()) {
            controls.append(child->control());
          }
        }
      }
    }

    QList<QAction *> actions;
    if (projectSelected) {
      actions.append(m_directory->supportedActions(WorkOrder::ProjectContext));
    }
    if (images) {
      actions.append(images->supportedActions(m_directory->project()));
      // A null entry stands for a separator in the loop below.
      actions.append(nullptr);
      actions.append(m_directory->supportedActions(images));
    }
    if (!controls.isEmpty()) {
      actions.append(m_directory->supportedActions(controls));
    }
    if (actions.isEmpty()) {
      return;
    }
    for (QAction *action : actions) {
      if (action) {
        // The menu's entries are made for it and go with it.
        action->setParent(&menu);
        menu.addAction(action);
      }
      else {
        menu.addSeparator();
      }
    }
    // exec() returns only when the menu has closed, so the combined list, a local of this method,
    // is still there while a chosen action is triggered.
    menu.exec(event->globalPos());
  }
}
