/*
 * Shows images as rows of a tree, under group rows that may in turn sit under image-list rows, and
 * keeps the rows in step with the display properties of their images. A change in the properties
 * is queued and read into the rows in one later pass, while an edited row or a new selection is
 * written back the other way. Both directions rest on a lookup from display properties to row,
 * whose raw pointers have to be dropped before a row is deleted. Rows sort by name until a group
 * or a dropped row is given a place of its own, which switches the name sort off.
 */
#include "ImageTreeWidget.h"

#include <utility>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QSettings>

#include "Directory.h"
#include "FileName.h"
#include "IException.h"
#include "Image.h"
#include "ImageDisplayProperties.h"
#include "ImageList.h"
#include "ImageTreeWidgetItem.h"
#include "SettingsFile.h"

namespace Tavi {
  ImageTreeWidget::ImagePosition::ImagePosition() : m_group(-1), m_index(-1) {}

  ImageTreeWidget::ImagePosition::ImagePosition(int outerIndex, int innerIndex)
      : m_group(-1), m_index(-1) {
    setPosition(outerIndex, innerIndex);
  }

  ImageTreeWidget::ImagePosition::ImagePosition(const ImagePosition &other)
      : m_group(other.m_group), m_index(other.m_index) {}

  ImageTreeWidget::ImagePosition::~ImagePosition() = default;

  // Keeps the two indices valid or invalid together: one negative argument resets both to -1, so
  // setPosition(2, -1) gives (-1, -1) and not a position with a group but no place in it.
  void ImageTreeWidget::ImagePosition::setPosition(int outerIndex, int innerIndex) {
    if (outerIndex >= 0 && innerIndex >= 0) {
      m_group = outerIndex;
      m_index = innerIndex;
    }
    else {
      m_group = -1;
      m_index = -1;
    }
  }

  int ImageTreeWidget::ImagePosition::group() const {
    return m_group;
  }

  int ImageTreeWidget::ImagePosition::index() const {
    return m_index;
  }

  bool ImageTreeWidget::ImagePosition::isValid() const {
    return m_group != -1 && m_index != -1;
  }

  void ImageTreeWidget::ImagePosition::swap(ImagePosition &other) {
    std::swap(m_group, other.m_group);
    std::swap(m_index, other.m_index);
  }

  // Orders by group first and by index within the same group: (1, 5) comes before (2, 0), and (1,
  // 5) before (1, 6). An invalid position, being (-1, -1), comes before each valid one.
  bool ImageTreeWidget::ImagePosition::operator<(const ImagePosition &rhs) {
    return group() < rhs.group() || (group() == rhs.group() && index() < rhs.index());
  }

  ImageTreeWidget::ImagePosition &ImageTreeWidget::ImagePosition::operator=(
      const ImagePosition &rhs) {
    ImagePosition copy(rhs);
    swap(copy);
    return *this;
  }

  // The order of the column steps matters: labels create the columns, the defaults hide some of
  // them, and the stored settings then override those defaults. The signals are connected after
  // the first sort and the column setup.
  ImageTreeWidget::ImageTreeWidget(Directory *directory, QWidget *parent)
      : QTreeWidget(parent), m_directory(directory), m_queuedSelectionChanged(false),
        m_readingDisplayProperties(false) {
    QStringList header;
    for (int column = ImageTreeWidgetItem::NameColumn; column < ImageTreeWidgetItem::BlankColumn;
         column++) {
      header << ImageTreeWidgetItem::treeColumnToString(ImageTreeWidgetItem::TreeColumn(column));
    }
    setHeaderLabels(header);
    for (int column = ImageTreeWidgetItem::ImageColumn;
         column < ImageTreeWidgetItem::BlankColumn; column++) {
      hideColumn(column);
    }

    QSettings settings(SettingsFile::checked(settingsFile()), QSettings::NativeFormat);
    settings.beginGroup("ColumnsVisible");
    for (int column = ImageTreeWidgetItem::FootprintColumn;
         column < ImageTreeWidgetItem::BlankColumn; column++) {
      const QString key =
          ImageTreeWidgetItem::treeColumnToString(ImageTreeWidgetItem::TreeColumn(column)) +
          "Visible";
      // The file stores visibility while Qt asks for hiddenness, hence the two negations. A column
      // with no stored key keeps the state it has at this point. The group name and the key have
      // to match those written by setDefaultFileListCols().
      setColumnHidden(column, !settings.value(key, !isColumnHidden(column)).toBool());
    }
    settings.endGroup();

    setContextMenuPolicy(Qt::DefaultContextMenu);
    setSortingEnabled(true);
    sortItems(ImageTreeWidgetItem::NameColumn, Qt::AscendingOrder);

    connect(this, SIGNAL(itemChanged(QTreeWidgetItem *, int)), this,
            SLOT(onItemChanged(QTreeWidgetItem *, int)));
    connect(this, SIGNAL(itemSelectionChanged()), this, SLOT(onSelectionChanged()));
    // Both queued connections let a burst of changes finish before one slot handles them together,
    // from the event loop. With direct connections the slots would run inside the first change.
    connect(this, SIGNAL(queueSelectionChanged()), this, SLOT(onQueuedSelectionChanged()),
            Qt::QueuedConnection);
    connect(this, SIGNAL(queueReadDisplayProperties()), this,
            SLOT(onQueuedReadDisplayProperties()), Qt::QueuedConnection);

    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragDropOverwriteMode(false);
  }

  ImageTreeWidget::~ImageTreeWidget() {
    if (m_setFileListColsAct) {
      QWidget::removeAction(m_setFileListColsAct);
    }
  }

  // The path contains the application name, so applications with different names keep separate
  // column defaults.
  QString ImageTreeWidget::settingsFile() {
    return FileName(QString("$HOME/.Tavi/%1/fileList.config").arg(QApplication::applicationName()))
        .expanded();
  }

  // Tells group rows from image-list rows, which share the type QTreeWidgetItem::Type, by the
  // number stored in the user role of column 0. A null item, an image row and a plain row without
  // that number all give 0.
  int ImageTreeWidget::kindOf(const QTreeWidgetItem *item) {
    return item && item->type() == QTreeWidgetItem::Type ? item->data(0, Qt::UserRole).toInt() : 0;
  }

  QList<QAction *> ImageTreeWidget::actions() {
    if (!m_setFileListColsAct) {
      m_setFileListColsAct = new QAction(tr("Set Current File List &Columns as Default"), this);
      m_setFileListColsAct->setWhatsThis(tr("Use the currently visible columns in the file list "
                                            "as the default when no project has been opened"));
      connect(m_setFileListColsAct, SIGNAL(triggered(bool)), this, SLOT(setDefaultFileListCols()));
    }
    return QList<QAction *>{m_setFileListColsAct};
  }

  // The actions are built on the first call and reused afterwards. Each carries its column number
  // as data, which toggleColumnVisible() and updateViewActs() read back.
  QList<QAction *> ImageTreeWidget::getViewActions() {
    if (m_viewActs.isEmpty()) {
      for (int column = ImageTreeWidgetItem::FootprintColumn;
           column < ImageTreeWidgetItem::BlankColumn; column++) {
        QAction *action = new QAction(this);
        action->setData(column);
        connect(action, SIGNAL(triggered()), this, SLOT(toggleColumnVisible()));
        m_viewActs.append(action);
      }
      updateViewActs();
    }
    return m_viewActs;
  }

  void ImageTreeWidget::updateViewActs() {
    for (QAction *action : m_viewActs) {
      const int column = action->data().toInt();
      const QString name =
          ImageTreeWidgetItem::treeColumnToString(ImageTreeWidgetItem::TreeColumn(column));
      action->setText((isColumnHidden(column) ? tr("Show %1 Column") : tr("Hide %1 Column"))
                          .arg(name));
    }
  }

  // Works only as the slot of an action whose data is a column number, since the column is taken
  // from sender(); a direct call would have no action to read.
  void ImageTreeWidget::toggleColumnVisible() {
    const int column = qobject_cast<QAction *>(sender())->data().toInt();
    setColumnHidden(column, !isColumnHidden(column));
    updateViewActs();
    refit();
  }

  void ImageTreeWidget::setDefaultFileListCols() {
    QSettings settings(SettingsFile::checked(settingsFile()), QSettings::NativeFormat);
    settings.beginGroup("ColumnsVisible");
    for (int column = ImageTreeWidgetItem::FootprintColumn;
         column < ImageTreeWidgetItem::BlankColumn; column++) {
      settings.setValue(
          ImageTreeWidgetItem::treeColumnToString(ImageTreeWidgetItem::TreeColumn(column)) +
              "Visible",
          !isColumnHidden(column));
    }
    settings.endGroup();
  }

  void ImageTreeWidget::refit() {
    for (int column = ImageTreeWidgetItem::NameColumn; column < ImageTreeWidgetItem::BlankColumn;
         column++) {
      if (column == ImageTreeWidgetItem::NameColumn) {
        QList<bool> expanded;
        for (int i = 0; i < topLevelItemCount(); i++) {
          expanded << topLevelItem(i)->isExpanded();
          // Rows inside a collapsed parent do not count towards the width of the column, so the
          // top-level rows are opened for the measurement and then put back as they were. Groups
          // nested under an image-list row keep their own state throughout.
          topLevelItem(i)->setExpanded(true);
        }
        resizeColumnToContents(column);
        for (int i = 0; i < topLevelItemCount(); i++) {
          topLevelItem(i)->setExpanded(expanded[i]);
        }
      }
      else {
        resizeColumnToContents(column);
      }
    }
  }

  // Sorting stays enabled but is moved to the column after the last labelled one, so names no
  // longer decide the order and rows can hold the place they are given. Sorting by another column,
  // as a click on its header does, ends that.
  void ImageTreeWidget::disableSort() {
    sortItems(ImageTreeWidgetItem::BlankColumn, Qt::AscendingOrder);
  }

  QTreeWidgetItem *ImageTreeWidget::createImageListNameItem(QString name) {
    QTreeWidgetItem *item = new QTreeWidgetItem;
    item->setText(0, name);
    item->setData(0, Qt::UserRole, ImageListRow);
    return item;
  }

  // An empty name stands for the root of the tree, so groups without a list become top-level rows.
  // Otherwise the first image-list row of that name is reused, and one is created when there is
  // none; a group that happens to have the same name is passed over because its kind differs.
  QTreeWidgetItem *ImageTreeWidget::imageListTreeItem(QString imageListName) {
    if (imageListName.isEmpty()) {
      return invisibleRootItem();
    }
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
      if (kindOf(*it) == ImageListRow && (*it)->text(0) == imageListName) {
        return *it;
      }
    }
    QTreeWidgetItem *item = createImageListNameItem(imageListName);
    addTopLevelItem(item);
    return item;
  }

  QTreeWidgetItem *ImageTreeWidget::createGroup(QTreeWidgetItem *imageListItem, QString groupName,
                                                int index) {
    if (!imageListItem) {
      imageListItem = invisibleRootItem();
    }
    if (groupName.isEmpty()) {
      // The default number is the parent's child count plus one: under a parent that already has
      // two rows the new group is "Group 3". At the root, image-list rows are counted too.
      groupName = tr("Group %1").arg(imageListItem->childCount() + 1);
    }
    QTreeWidgetItem *group = new QTreeWidgetItem;
    group->setText(0, groupName);
    group->setData(0, Qt::UserRole, GroupRow);
    group->setFlags(Qt::ItemIsEditable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled |
                    Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    // An index of -1 means append, after the rows already under the parent.
    if (index == -1) {
      index = imageListItem->childCount();
    }
    imageListItem->insertChild(index, group);
    // Has to follow the insertion: an item that is not yet in a tree widget has no view in which
    // to be expanded.
    group->setExpanded(true);
    return group;
  }

  QTreeWidgetItem *ImageTreeWidget::addGroup(QString imageListName, QString groupName, int index) {
    // A group asked for at a given place would be moved by the name sort, so that sort goes off
    // first. Appended groups leave the sort as it is.
    if (index >= 0) {
      disableSort();
    }
    QTreeWidgetItem *group = createGroup(imageListTreeItem(imageListName), groupName, index);
    verticalScrollBar()->setMaximum(verticalScrollBar()->maximum() + 25);
    return group;
  }

  // Derives the place from a single selected row. A selected group gives its own index, so the new
  // group is inserted directly before it, under the same parent; a selected image-list row gets
  // the group appended to its children. With no selection, several selected rows or an image row,
  // the group is appended at the root.
  QTreeWidgetItem *ImageTreeWidget::addGroup() {
    QString imageListName;
    int index = -1;
    const QList<QTreeWidgetItem *> selected = selectedItems();
    if (selected.count() == 1) {
      QTreeWidgetItem *item = selected.first();
      if (kindOf(item) == GroupRow && item->parent()) {
        index = item->parent()->indexOfChild(item);
        imageListName = item->parent()->text(0);
      }
      else if (kindOf(item) == GroupRow) {
        index = indexOfTopLevelItem(item);
      }
      else if (kindOf(item) == ImageListRow) {
        imageListName = item->text(0);
      }
    }
    return addGroup(imageListName, QString(), index);
  }

  // Makes the row and ties it to the display properties of the image, but does not put it in the
  // tree; that is left to the caller. An IException is printed and gives a null pointer, so the
  // result has to be checked before use.
  ImageTreeWidgetItem *ImageTreeWidget::prepCube(ImageList *imageList, Image *image) {
    try {
      ImageTreeWidgetItem *item = new ImageTreeWidgetItem(imageList, image);
      ImageDisplayProperties *properties = image->displayProperties();
      connect(properties, SIGNAL(propertyChanged(DisplayProperties *)), this,
              SLOT(propertiesChanged(DisplayProperties *)));
      connect(properties, SIGNAL(destroyed(QObject *)), this, SLOT(imageDeleted(QObject *)));
      // Keyed by the properties and not by the image, because the change and destruction signals
      // connected above deliver the properties object.
      m_displayPropsToTreeItemLookup[properties] = item;
      return item;
    }
    catch (IException &e) {
      e.print();
    }
    return nullptr;
  }

  ImageTreeWidgetItem *ImageTreeWidget::treeItem(Image *image) {
    return image ? treeItem(image->displayProperties()) : nullptr;
  }

  // Gives null for properties that have no row here, including those whose row was already
  // forgotten.
  ImageTreeWidgetItem *ImageTreeWidget::treeItem(DisplayProperties *displayProperties) {
    return m_displayPropsToTreeItemLookup.value(displayProperties);
  }

  // Lists the image rows from top to bottom at whatever depth, collapsed ones included. The cast
  // relies on the type UserType being used for ImageTreeWidgetItem alone. The const_cast is there
  // because the iterator takes a non-const widget, though the walk changes nothing.
  QList<ImageTreeWidgetItem *> ImageTreeWidget::imageRows() const {
    QList<ImageTreeWidgetItem *> rows;
    for (QTreeWidgetItemIterator it(const_cast<ImageTreeWidget *>(this)); *it; ++it) {
      if ((*it)->type() == QTreeWidgetItem::UserType) {
        rows << static_cast<ImageTreeWidgetItem *>(*it);
      }
    }
    return rows;
  }

  ImageList ImageTreeWidget::imagesInView() {
    ImageList images;
    for (ImageTreeWidgetItem *row : imageRows()) {
      if (row->image()) {
        images.append(row->image());
      }
    }
    return images;
  }

  // An image counts as selected when its row or the direct parent of its row is selected. Walking
  // the rows instead of the selection lists a row once even when both are selected, and gives tree
  // order. Selecting an image-list row does not reach images that lie in groups below it.
  ImageList ImageTreeWidget::selectedDisplays() {
    ImageList images;
    for (ImageTreeWidgetItem *row : imageRows()) {
      if (row->image() && (row->isSelected() || (row->parent() && row->parent()->isSelected()))) {
        images.append(row->image());
      }
    }
    return images;
  }

  // Image-list rows count here as well as groups, since both have the plain type.
  bool ImageTreeWidget::groupInList(QList<QTreeWidgetItem *> items) {
    for (QTreeWidgetItem *item : items) {
      if (item->type() == QTreeWidgetItem::Type) {
        return true;
      }
    }
    return false;
  }

  bool ImageTreeWidget::mosaicItemInList(QList<QTreeWidgetItem *> items) {
    for (QTreeWidgetItem *item : items) {
      if (item->type() == QTreeWidgetItem::UserType) {
        return true;
      }
    }
    return false;
  }

  void ImageTreeWidget::enqueueReadDisplayProperties(ImageTreeWidgetItem *item) {
    m_queuedReadDisplayPropertiesItems.append(item);
    // Only the first entry emits the signal; later ones join the pass already pending. This holds
    // as long as the pass empties the list, and a row may be listed more than once.
    if (m_queuedReadDisplayPropertiesItems.count() == 1) {
      emit queueReadDisplayProperties();
    }
  }

  void ImageTreeWidget::propertiesChanged(DisplayProperties *changed) {
    if (ImageTreeWidgetItem *item = treeItem(changed)) {
      enqueueReadDisplayProperties(item);
    }
  }

  void ImageTreeWidget::onQueuedReadDisplayProperties() {
    // Taken whole: a change made while the rows are read waits for the next pass.
    const QList<ImageTreeWidgetItem *> pending = std::move(m_queuedReadDisplayPropertiesItems);
    // The list has to be empty before the rows are read, or the next enqueued row would not be the
    // first and would emit no signal.
    m_queuedReadDisplayPropertiesItems.clear();
    QTreeWidgetItem *newlySelected = nullptr;
    m_readingDisplayProperties = true;
    for (ImageTreeWidgetItem *item : pending) {
      const bool wasSelected = item->isSelected();
      item->update(false);
      // Scrolls only to a row that became selected in this pass, so changes to rows that were
      // already selected do not move the view. If several became selected, the last one read is
      // shown.
      if (!wasSelected && item->isSelected()) {
        newlySelected = item;
      }
    }
    m_readingDisplayProperties = false;
    if (newlySelected) {
      scrollToItem(newlySelected, QAbstractItemView::EnsureVisible);
    }
  }

  void ImageTreeWidget::onItemChanged(QTreeWidgetItem *item, int) {
    // A row being read sets its boxes one at a time; written back half set, it
    // would turn off what the properties still show.
    if (m_readingDisplayProperties) {
      return;
    }
    if (item->type() == QTreeWidgetItem::UserType) {
      static_cast<ImageTreeWidgetItem *>(item)->update(true);
    }
  }

  void ImageTreeWidget::onSelectionChanged() {
    // Selecting a range can signal many times; the flag lets one queued pass stand for all of
    // them. Setting it after the emit is enough because the connection is queued and the slot
    // cannot run in between.
    if (!m_queuedSelectionChanged) {
      emit queueSelectionChanged();
      m_queuedSelectionChanged = true;
    }
  }

  void ImageTreeWidget::onQueuedSelectionChanged() {
    // Cleared before the rows are written, so that a selection change caused by the writing queues
    // another pass and is not lost.
    m_queuedSelectionChanged = false;
    // Goes through all image rows and not just the selected ones, since a row that has just lost
    // its selection has to be written too.
    for (ImageTreeWidgetItem *row : imageRows()) {
      row->update(true);
    }
    updateDragAndDropability();
  }

  // A selection mixing image rows with group or list rows cannot be dragged: dropEvent() has a
  // rule for moving either sort, but none for both at once.
  void ImageTreeWidget::updateDragAndDropability() {
    const QList<QTreeWidgetItem *> selected = selectedItems();
    setDragDropMode(groupInList(selected) && mosaicItemInList(selected)
                        ? QAbstractItemView::NoDragDrop
                        : QAbstractItemView::DragDrop);
  }

  void ImageTreeWidget::renameSelectedGroup() {
    const QList<QTreeWidgetItem *> selected = selectedItems();
    if (selected.count() == 1 && selected.first()->type() == QTreeWidgetItem::Type) {
      editItem(selected.first());
    }
  }

  // Uses the same test as selectedDisplays(). The images are deleted later, from the event loop,
  // so no row disappears during this walk; a row goes when imageDeleted() hears that its display
  // properties were destroyed.
  void ImageTreeWidget::requestCloseSelected() {
    for (ImageTreeWidgetItem *row : imageRows()) {
      if (row->image() && (row->isSelected() || (row->parent() && row->parent()->isSelected()))) {
        row->image()->deleteLater();
      }
    }
  }

  // Has to run before the rows under the item are deleted, because the lookup and the read queue
  // hold raw pointers to them. Afterwards a late destroyed() signal finds no row and does nothing.
  // Child groups are handled by recursion.
  void ImageTreeWidget::forgetRowsUnder(QTreeWidgetItem *item) {
    for (int i = 0; i < item->childCount(); i++) {
      QTreeWidgetItem *child = item->child(i);
      if (child->type() == QTreeWidgetItem::UserType) {
        ImageTreeWidgetItem *row = static_cast<ImageTreeWidgetItem *>(child);
        for (auto entry = m_displayPropsToTreeItemLookup.begin();
             entry != m_displayPropsToTreeItemLookup.end();) {
          // The lookup is searched by row, so this does not depend on the row still knowing its
          // image. erase() returns the next entry, which is why the iterator advances only when
          // nothing was erased.
          entry = entry.value() == row ? m_displayPropsToTreeItemLookup.erase(entry) : ++entry;
        }
        m_queuedReadDisplayPropertiesItems.removeAll(row);
        row->forgetImage();
      }
      else {
        forgetRowsUnder(child);
      }
    }
  }

  void ImageTreeWidget::deleteSelectedGroups() {
    // Comes first because it finds the images through their rows, which forgetRowsUnder() makes
    // forget them.
    requestCloseSelected();
    const QList<QTreeWidgetItem *> selected = selectedItems();
    QList<QTreeWidgetItem *> plainRows;
    for (QTreeWidgetItem *item : selected) {
      if (item->type() == QTreeWidgetItem::Type) {
        plainRows << item;
      }
    }
    // A selected group under a selected image-list row goes with its list row.
    for (QTreeWidgetItem *item : plainRows) {
      bool underSelected = false;
      for (QTreeWidgetItem *parent = item->parent(); parent && !underSelected;
           parent = parent->parent()) {
        underSelected = plainRows.contains(parent);
      }
      if (!underSelected) {
        forgetRowsUnder(item);
      }
    }
    for (QTreeWidgetItem *item : plainRows) {
      bool underSelected = false;
      for (QTreeWidgetItem *parent = item->parent(); parent && !underSelected;
           parent = parent->parent()) {
        underSelected = plainRows.contains(parent);
      }
      if (!underSelected) {
        delete item;
      }
    }
  }

  // Despite its name, the argument is the display properties object. destroyed() is sent from the
  // QObject destructor, when the derived parts are already gone, so the pointer serves only as a
  // key here.
  void ImageTreeWidget::imageDeleted(QObject *imageObj) {
    ImageTreeWidgetItem *row = m_displayPropsToTreeItemLookup.value(imageObj);
    if (row && row->parent()) {
      m_displayPropsToTreeItemLookup.remove(imageObj);
      // A queued read pass would otherwise still hold the row after its deletion below.
      m_queuedReadDisplayPropertiesItems.removeAll(row);
      row->forgetImage();
      delete row->parent()->takeChild(row->parent()->indexOfChild(row));
    }
  }

  void ImageTreeWidget::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::RightButton && !itemAt(event->pos())) {
      setCurrentItem(nullptr);
    }
    QTreeWidget::mousePressEvent(event);
  }

  void ImageTreeWidget::contextMenuEvent(QContextMenuEvent *event) {
    ImageList selectedImages = selectedDisplays();
    const QList<QTreeWidgetItem *> selected = selectedItems();
    const bool plainRows = groupInList(selected);
    const bool imageRowsSelected = mosaicItemInList(selected);

    QMenu menu;
    QList<QAction *> supported =
        selectedImages.supportedActions(m_directory ? m_directory->project() : nullptr);
    if (m_directory) {
      supported.append(nullptr);
      supported.append(m_directory->supportedActions(&selectedImages));
    }
    for (QAction *action : supported) {
      if (action) {
        // Hands the action to the local menu, which deletes it on leaving this method. A null
        // entry in the list stands for a separator.
        action->setParent(&menu);
        menu.addAction(action);
      }
      else {
        menu.addSeparator();
      }
    }
    menu.addSeparator();

    // The entries depend on which sorts of row are selected: nothing selected, plain rows only, or
    // image rows only. A mixed selection gets none of them, just the supported actions above.
    if (!plainRows && !imageRowsSelected) {
      menu.addAction(tr("Add Group"), this, SLOT(addGroup()));
    }
    else if (plainRows && !imageRowsSelected) {
      if (selected.count() == 1 && selected.first()->childCount()) {
        menu.addAction(tr("Close Cubes in Group"), this, SLOT(requestCloseSelected()));
      }
      if (selected.count() == 1) {
        menu.addAction(tr("Rename Group"), this, SLOT(renameSelectedGroup()));
        // The same slot as for "Add Group": with one group selected it inserts the new one before
        // it.
        menu.addAction(tr("Insert Group"), this, SLOT(addGroup()));
      }
      menu.addAction(selected.count() == 1 ? tr("Delete Group") : tr("Delete Groups"), this,
                     SLOT(deleteSelectedGroups()));
    }
    else if (imageRowsSelected && !plainRows) {
      menu.addAction(selected.count() == 1 ? tr("Close Cube") : tr("Close Cubes"), this,
                     SLOT(requestCloseSelected()));
    }
    menu.exec(event->globalPos());
  }

  // Moves the selected rows itself and does not call the base class, which would move them by its
  // own rules. A drop on an image row counts as a drop on its parent, and a drop on empty space
  // changes nothing.
  void ImageTreeWidget::dropEvent(QDropEvent *event) {
    QTreeWidgetItem *target = itemAt(event->pos());
    if (!target) {
      return;
    }
    // Has to precede the moves, or the name sort would put the rows back in name order.
    disableSort();
    QTreeWidgetItem *dropGroup = target->type() == QTreeWidgetItem::Type ? target : target->parent();
    if (!dropGroup) {
      return;
    }
    const QList<QTreeWidgetItem *> selected = selectedItems();
    const bool plainRows = groupInList(selected);
    const bool imageRowsSelected = mosaicItemInList(selected);

    if (imageRowsSelected && !plainRows) {
      // A drop on the group row itself puts the images at its top, a drop on an image puts them
      // right after that image.
      int insertPosition = target == dropGroup ? 0 : dropGroup->indexOfChild(target) + 1;
      for (QTreeWidgetItem *item : selected) {
        if (item == target) {
          continue;
        }
        QTreeWidgetItem *parent = item->parent();
        const int oldPosition = parent->indexOfChild(item);
        parent->takeChild(oldPosition);
        // Taking a row out from above the insertion point shifts that point up by one. With rows
        // a, b, c, d and a dropped on c, the position starts at 3; a leaves index 0, the position
        // becomes 2, and the result is b, c, a, d.
        if (parent == dropGroup && oldPosition < insertPosition) {
          insertPosition--;
        }
        dropGroup->insertChild(insertPosition, item);
        // Advancing keeps the moved images in the order in which the selection lists them.
        insertPosition++;
      }
    }
    else if (plainRows && !imageRowsSelected) {
      for (QTreeWidgetItem *item : selected) {
        const int from = indexOfTopLevelItem(item);
        if (item == dropGroup || from < 0) {
          continue;
        }
        // Taken out before the target's index is looked up, so that the index already allows for
        // the gap. With groups A, B, C, D and A dropped on C, C is then at 1 and the result is B,
        // A, C, D: the group lands just above its target.
        takeTopLevelItem(from);
        const int to = indexOfTopLevelItem(dropGroup);
        // A group under an image-list row has no top-level place: the row stays where it was.
        insertTopLevelItem(to >= 0 ? to : from, item);
      }
    }
    event->accept();
  }
}
