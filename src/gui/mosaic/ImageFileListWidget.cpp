/*
 * Shows a project's images as rows of a tree, in groups that may sit under image list rows, and
 * saves and restores that arrangement. Two formats carry it: a PVL object through toPvl and
 * fromPvl, and an XML element through save and load. fromPvl makes only the group rows and keeps a
 * copy of the layout; addImages later puts each arriving image at the place the copy records. The
 * XML handler instead looks its images up in the project while it reads, so the project must hold
 * them by then. Data roles on the group and image rows tie them to their saved entries.
 */
#include "ImageFileListWidget.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QXmlStreamWriter>

#include "ChosenFileName.h"
#include "Directory.h"
#include "FileName.h"
#include "IException.h"
#include "IString.h"
#include "Image.h"
#include "ImageList.h"
#include "ImageTreeWidgetItem.h"
#include "Project.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "TabBar.h"
#include "TextFile.h"
#include "XmlStackedHandler.h"
#include "XmlStackedHandlerReader.h"

namespace Tavi {
  namespace {
    // These texts are also the column names written to XML and, with underscores, the PVL
    // visibility keywords, so changing one makes the files saved before lose that column's
    // setting.
    QString columnName(int column) {
      return ImageTreeWidgetItem::treeColumnToString(ImageTreeWidgetItem::TreeColumn(column));
    }

    //! On an image row the layout placed: the index of its entry in its saved group.
    const int SavedRankRole = Qt::UserRole + 1;
    //! On a group row made from the layout: the index of its object there.
    const int SavedGroupRole = Qt::UserRole + 2;
    /**
     * On a group row restored from a directory file: the ids of its images
     * the project did not hold (a list the open could not read), in their
     * order, written back after its rows so that they are in their group
     * again once the list reads.
     */
    const int ImagesNotHeldRole = Qt::UserRole + 3;

    /**
     * The set-aside row made from the layout's object of that index, or null.
     * A tree sorted by name reorders the rows made in the layout's order, so
     * an index into the rows would give another group's images.
     */
    QTreeWidgetItem *savedGroup(const QList<QTreeWidgetItem *> &setAside, int index) {
      // The validity test comes first because an empty QVariant converts to 0: a row without the
      // role, such as a group the user made, would otherwise pass for the group of object 0.
      for (QTreeWidgetItem *row : setAside) {
        const QVariant saved = row->data(0, SavedGroupRole);
        if (saved.isValid() && saved.toInt() == index) {
          return row;
        }
      }
      return nullptr;
    }

    //! The PVL name of a column's visibility keyword: blanks become underscores.
    QString visibilityKeyword(int column) {
      return QString(columnName(column) + "Visible").replace(" ", "_");
    }
  }

  // The handler overrides functions that take Qt's deprecated SAX classes, such as QXmlAttributes;
  // the warnings are silenced for this class alone and restored after it.
  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED

  //! Restores the columns and the tree layout from the imageFileList element.
  class ImageFileListWidget::XmlHandler : public XmlStackedHandler {
    public:
      // The three cursors start null, meaning that the reader stands outside any list or group;
      // startElement sets them and endElement clears them.
      explicit XmlHandler(ImageFileListWidget *fileList)
          : m_fileList(fileList), m_currentImageList(nullptr), m_currentImageListItem(nullptr),
            m_currentGroup(nullptr) {}

      bool startElement(const QString &namespaceURI, const QString &localName,
                        const QString &qName, const QXmlAttributes &atts) override {
        // An element the base class does not leave to this handler is passed over. The result is
        // true all the same, since false would make the SAX reader stop with an error.
        if (!XmlStackedHandler::startElement(namespaceURI, localName, qName, atts)) {
          return true;
        }
        ImageTreeWidget *tree = m_fileList->m_tree;
        if (localName == "column") {
          for (int column = 0; column < ImageTreeWidgetItem::BlankColumn; column++) {
            if (columnName(column) == atts.value("name")) {
              // Only the exact text "false" hides a column, so a missing attribute leaves it
              // shown. The sort direction is not part of the element, and a restored sort is
              // ascending.
              tree->setColumnHidden(column, atts.value("visible") == "false");
              if (atts.value("sorted") == "true") {
                tree->sortItems(column, Qt::AscendingOrder);
              }
            }
          }
        }
        else if (localName == "group" && atts.value("isImageList") == "true") {
          // A list group is taken up only when none is open, so a list nested in another makes no
          // second row.
          if (!m_currentImageListItem) {
            m_currentImageListItem = tree->createImageListNameItem(atts.value("name"));
            Project *project =
                m_fileList->m_directory ? m_fileList->m_directory->project() : nullptr;
            // The list may be null, when there is no directory or project or when the project has
            // no list of this name; its row is still made, so the groups below keep their parent.
            m_currentImageList = project ? project->imageList(atts.value("name")) : nullptr;
            tree->addTopLevelItem(m_currentImageListItem);
            m_currentImageListItem->setExpanded(true);
          }
        }
        else if (localName == "group") {
          // Outside a list group the parent passed is null, and the group belongs to no list row.
          m_currentGroup = tree->createGroup(m_currentImageListItem, atts.value("name"));
        }
        else if (localName == "image" && m_currentGroup) {
          Project *project = m_fileList->m_directory ? m_fileList->m_directory->project() : nullptr;
          Image *image = project ? project->image(atts.value("id")) : nullptr;
          // An id listed twice would give the image a second row, which its destruction leaves
          // behind naming it.
          if (image && !tree->treeItem(image)) {
            if (ImageTreeWidgetItem *row = tree->prepCube(m_currentImageList, image)) {
              m_currentGroup->addChild(row);
            }
          }
          else if (!image && !atts.value("id").isEmpty()) {
            // The role's value is read, extended and stored again, so the ids gather in file
            // order. Empty ids are left out: save writes one for a row without an image, and it
            // could never be found again.
            m_currentGroup->setData(0, ImagesNotHeldRole,
                                    m_currentGroup->data(0, ImagesNotHeldRole).toStringList()
                                        << atts.value("id"));
          }
        }
        return true;
      }

      bool endElement(const QString &namespaceURI, const QString &localName,
                      const QString &qName) override {
        // Groups and list groups share one element name, so the end tag is matched by state. The
        // inner group closes first: with one group inside a list, the first end tag clears
        // m_currentGroup and the second clears the list and its row.
        if (localName == "group") {
          if (m_currentGroup) {
            m_currentGroup = nullptr;
          }
          else {
            m_currentImageList = nullptr;
            m_currentImageListItem = nullptr;
          }
        }
        return XmlStackedHandler::endElement(namespaceURI, localName, qName);
      }

    private:
      // None of these pointers is owned here: the rows belong to the tree and the images' list to
      // the project.
      ImageFileListWidget *m_fileList;
      ImageList *m_currentImageList;
      QTreeWidgetItem *m_currentImageListItem;
      QTreeWidgetItem *m_currentGroup;
  };

  QT_WARNING_POP

  ImageFileListWidget::ImageFileListWidget(Directory *directory, QWidget *parent)
      : QWidget(parent), m_directory(directory) {
    QHBoxLayout *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    setLayout(layout);
    // The tree has no parent yet; adding it to the layout already set on this widget makes this
    // widget its owner.
    m_tree = new ImageTreeWidget(directory);
    m_tree->setObjectName("Tree");
    layout->addWidget(m_tree);

    setWhatsThis(tr("This is the image file list. Opened cubes show up here. You can arrange your "
                    "cubes into groups (that you name) to help keep track of them. Also, you can "
                    "configure multiple files at once. Finally, you can sort your files by any of "
                    "the visible columns (use the view menu to show/hide columns of data)."));

    // The bar has no parent, so that it can be shown elsewhere through getProgress(); the
    // destructor deletes it.
    m_progress = new ProgressBar;
    m_progress->setVisible(false);
  }

  ImageFileListWidget::~ImageFileListWidget() {
    delete m_progress;
  }

  QWidget *ImageFileListWidget::getProgress() {
    return m_progress;
  }

  QList<QAction *> ImageFileListWidget::actions() {
    return m_tree->actions();
  }

  QList<QAction *> ImageFileListWidget::getViewActions() {
    return m_tree->getViewActions();
  }

  QList<QAction *> ImageFileListWidget::getExportActions() {
    QAction *saveList = new QAction(tr("Save Entire Cube List (ordered by &file list/groups)..."), this);
    connect(saveList, SIGNAL(triggered()), this, SLOT(saveList()));
    return QList<QAction *>{saveList};
  }

  // Writes the visibility of each column, the sort column and one object per top-level row, named
  // by the row's text. The order of the objects and of the Image keywords in them is the saved
  // arrangement, which find() reads back as group and rank.
  PvlObject ImageFileListWidget::toPvl() const {
    PvlObject output("ImageFileList");
    for (int column = ImageTreeWidgetItem::FootprintColumn;
         column < ImageTreeWidgetItem::BlankColumn; column++) {
      output += PvlKeyword(visibilityKeyword(column), toString(int(!m_tree->isColumnHidden(column))));
    }
    output += PvlKeyword("SortColumn", toString(m_tree->sortColumn()));
    for (int i = 0; i < m_tree->topLevelItemCount(); i++) {
      QTreeWidgetItem *row = m_tree->topLevelItem(i);
      PvlObject group(row->text(0));
      group += PvlKeyword("Expanded", row->isExpanded() ? "Yes" : "No");
      for (int j = 0; j < row->childCount(); j++) {
        // The row type tells image rows from groups, and it must be tested before the static_cast,
        // which checks nothing itself.
        if (row->child(j)->type() == QTreeWidgetItem::UserType) {
          Image *image = static_cast<ImageTreeWidgetItem *>(row->child(j))->image();
          if (image) {
            // Append keeps one Image keyword per image under the same name, in the order of the
            // rows.
            group.addKeyword(PvlKeyword("Image", image->id()), PvlContainer::Append);
          }
        }
      }
      output.addObject(group);
    }
    return output;
  }

  // Replaces the group rows by those of the layout. Images not yet in the tree are not placed
  // here: the copy in m_savedLayout serves each later addImages call.
  void ImageFileListWidget::fromPvl(PvlObject &pvl) {
    if (pvl.name() != "ImageFileList") {
      throw IException(IException::IoError,
                       tr("Unable to read image file's list widget settings from Pvl"),
                       TAVI_FILEINFO);
    }
    // The copy outlives the caller's object. The counts in m_placedIds refer to entries of the
    // earlier layout, so they start again from nothing with the new one.
    m_savedLayout = std::make_unique<PvlObject>(pvl);
    m_placedIds.clear();
    for (int column = ImageTreeWidgetItem::FootprintColumn;
         column < ImageTreeWidgetItem::BlankColumn; column++) {
      // A column the layout does not mention keeps its present visibility.
      if (pvl.hasKeyword(visibilityKeyword(column))) {
        m_tree->setColumnHidden(column, !toBool(pvl.findKeyword(visibilityKeyword(column))[0]));
      }
    }
    m_tree->updateViewActs();
    m_tree->sortItems(toInt(pvl.findKeyword("SortColumn")[0]), Qt::AscendingOrder);

    QList<QTreeWidgetItem *> kept;
    while (m_tree->topLevelItemCount()) {
      QTreeWidgetItem *row = m_tree->takeTopLevelItem(0);
      // Deleting a row deletes its children too, so they are taken out first and kept for the new
      // tree.
      kept.append(row->takeChildren());
      delete row;
    }
    for (int i = 0; i < pvl.objects(); i++) {
      const PvlObject &groupObject = pvl.object(i);
      QTreeWidgetItem *group = m_tree->addGroup(QString(), groupObject.name());
      // The index, not the name or position, links the row to its object: names may repeat, and
      // sorting moves the rows.
      group->setData(0, SavedGroupRole, i);
      if (groupObject.hasKeyword("Expanded")) {
        group->setExpanded(groupObject.findKeyword("Expanded")[0] != "No");
      }
    }
    if (!kept.isEmpty()) {
      // Rows that were in the tree before go into a group of their own. It carries no
      // SavedGroupRole, so no image is placed in it as a saved group.
      m_tree->addGroup(QString(), tr("Unknown"))->addChildren(kept);
    }
  }

  void ImageFileListWidget::save(QXmlStreamWriter &stream, Project *, FileName) const {
    stream.writeStartElement("imageFileList");
    for (int column = ImageTreeWidgetItem::FootprintColumn;
         column < ImageTreeWidgetItem::BlankColumn; column++) {
      stream.writeStartElement("column");
      stream.writeAttribute("name", columnName(column));
      stream.writeAttribute("visible", m_tree->isColumnHidden(column) ? "false" : "true");
      stream.writeAttribute("sorted", m_tree->sortColumn() == column ? "true" : "false");
      stream.writeEndElement();
    }
    // Null stands for the whole tree: the overload below writes the treeLayout element and then
    // calls itself for each top-level row.
    save(stream, nullptr);
    stream.writeEndElement();
  }

  // Recursive writer with three cases: null writes the layout element around all top-level rows,
  // an image row writes its id and ends the recursion, and any other row writes a group element
  // around its children.
  void ImageFileListWidget::save(QXmlStreamWriter &stream, QTreeWidgetItem *itemToWrite) const {
    if (!itemToWrite) {
      stream.writeStartElement("treeLayout");
      for (int i = 0; i < m_tree->topLevelItemCount(); i++) {
        save(stream, m_tree->topLevelItem(i));
      }
      stream.writeEndElement();
      return;
    }
    if (itemToWrite->type() == QTreeWidgetItem::UserType) {
      Image *image = static_cast<ImageTreeWidgetItem *>(itemToWrite)->image();
      stream.writeStartElement("image");
      stream.writeAttribute("id", image ? image->id() : QString());
      stream.writeEndElement();
      return;
    }
    stream.writeStartElement("group");
    stream.writeAttribute("name", itemToWrite->text(0));
    stream.writeAttribute("expanded", itemToWrite->isExpanded() ? "true" : "false");
    // The flag is what lets the handler tell a list row from an ordinary group when reading, as
    // both are written as group elements.
    stream.writeAttribute("isImageList",
                          itemToWrite->data(0, Qt::UserRole).toInt() == ImageTreeWidget::ImageListRow
                              ? "true"
                              : "false");
    for (int i = 0; i < itemToWrite->childCount(); i++) {
      save(stream, itemToWrite->child(i));
    }
    // Ids the project did not hold go out as ordinary image elements, so the next load tries them
    // again; without this, one save would drop them from the layout.
    for (const QString &id : itemToWrite->data(0, ImagesNotHeldRole).toStringList()) {
      stream.writeStartElement("image");
      stream.writeAttribute("id", id);
      stream.writeEndElement();
    }
    stream.writeEndElement();
  }

  void ImageFileListWidget::load(XmlStackedHandlerReader *xmlReader) {
    // The reader gets a bare pointer, so the widget keeps the handler alive in m_xmlHandlers after
    // this call returns, while the elements are still to come.
    m_xmlHandlers.push_back(std::make_unique<XmlHandler>(this));
    xmlReader->pushContentHandler(m_xmlHandlers.back().get());
  }

  // An image of an id the layout lists fewer times than images have it
  // goes where the last entry of the id is, beside the one placed there.
  ImageTreeWidget::ImagePosition ImageFileListWidget::find(const Image *image,
                                                           const QList<int> &objectOrder) {
    const QString id = image->id();
    // The number of entries of this id already handed out; that many matches are skipped. With the
    // id listed in objects 0 and 2, the first image gets object 0, the second skips one match and
    // gets object 2, and a third finds no free entry and gets object 2 again through last. An id
    // not listed leaves last as it was made, without a place.
    int earlier = m_placedIds.value(id);
    ImageTreeWidget::ImagePosition last;
    for (int i : objectOrder) {
      const PvlObject &group = m_savedLayout->object(i);
      // Counts Image keywords only, so the rank is a place among images. After Expanded, Image a
      // and Image b, the rank of b is 1, although it is the third keyword.
      int imageKeywords = 0;
      for (int j = 0; j < group.keywords(); j++) {
        if (PvlKeyword::stringEqual(group[j].name(), "Image")) {
          if (group[j][0] == id) {
            last = ImageTreeWidget::ImagePosition(i, imageKeywords);
            // Compares before decrementing, so with no earlier placement the first match is taken.
            // Only a match taken here is counted in m_placedIds; the fallback below the loops is
            // not.
            if (earlier-- == 0) {
              m_placedIds[id]++;
              return last;
            }
          }
          imageKeywords++;
        }
      }
    }
    return last;
  }

  // Records an item and its children recursively by position, without names, so the states fit
  // only a tree whose rows still stand in the same order.
  QVariant ImageFileListWidget::saveExpandedStates(QTreeWidgetItem *item) {
    QMap<QString, QVariant> state;
    state["Expanded"] = item->treeWidget() ? item->isExpanded() : false;
    if (item->childCount()) {
      QList<QVariant> children;
      for (int i = 0; i < item->childCount(); i++) {
        children.append(saveExpandedStates(item->child(i)));
      }
      state["Children"] = children;
    }
    return state;
  }

  void ImageFileListWidget::restoreExpandedStates(QVariant expandedStates, QTreeWidgetItem *item) {
    const QMap<QString, QVariant> state = expandedStates.toMap();
    // A row with no recorded state is expanded, so groups added since the states were taken open
    // up. The same default passes down, because an invalid QVariant gives an empty map at each
    // level.
    item->setExpanded(state.contains("Expanded") ? state["Expanded"].toBool() : true);
    const QList<QVariant> children = state["Children"].toList();
    for (int i = 0; i < item->childCount(); i++) {
      restoreExpandedStates(i < children.count() ? children[i] : QVariant(), item->child(i));
    }
  }

  // Adds a row for each image not yet shown. The top-level rows are taken out, the new rows are
  // put into their saved groups or a target group, and then the top-level rows go back and get
  // their expansion and selection again.
  void ImageFileListWidget::addImages(ImageList *images) {
    m_progress->setText(tr("Loading file list"));
    m_progress->setRange(0, images->count() - 1);
    m_progress->setValue(0);
    m_progress->setVisible(true);

    // Selection and expansion belong to the view and are lost when a row leaves it, so both are
    // read before the rows are taken out.
    const QList<QTreeWidgetItem *> selected = m_tree->selectedItems();
    const QVariant expandedStates = saveExpandedStates(m_tree->invisibleRootItem());

    // Taking a row out does not delete it, so the pointers in the selection stay good. While
    // detached, the groups take new children without the view being updated for each one.
    QList<QTreeWidgetItem *> setAside;
    while (m_tree->topLevelItemCount()) {
      setAside.append(m_tree->takeTopLevelItem(0));
    }

    QList<ImageTreeWidgetItem *> rows;
    for (Image *image : *images) {
      m_progress->setValue(m_progress->value() + 1);
      // Already shown, or listed twice: a second row of one image is left behind, naming it,
      // when the image goes (only the image's last row is known to the tree).
      if (m_tree->treeItem(image)) {
        continue;
      }
      if (ImageTreeWidgetItem *row = m_tree->prepCube(images, image)) {
        rows.append(row);
      }
    }

    // Worked out for the whole batch before any row is inserted, since images that share an id are
    // matched to their entries in sorted order, not in order of arrival.
    const QHash<ImageTreeWidgetItem *, ImageTreeWidget::ImagePosition> positions =
        savedPositions(rows, setAside);
    QTreeWidgetItem *target = nullptr;
    for (ImageTreeWidgetItem *row : rows) {
      const ImageTreeWidget::ImagePosition position = positions.value(row);
      // A place whose group row no longer exists gives null here, and the image goes to the target
      // group like one with no place.
      QTreeWidgetItem *group =
          position.isValid() ? savedGroup(setAside, position.group()) : nullptr;
      if (group) {
        insertAtSavedRank(group, row, position.index());
        continue;
      }
      // Made at the first image that needs it, so a batch whose images all have saved places
      // creates no empty group.
      if (!target) {
        target = targetGroup(selected, images, setAside);
      }
      target->addChild(row);
    }

    // One at a time at their own places: with sorting switched off (column 13) Qt would put a
    // batch of equal rows back in another order.
    for (QTreeWidgetItem *row : setAside) {
      m_tree->insertTopLevelItem(m_tree->topLevelItemCount(), row);
    }
    // Onto the rows the states were taken from: by place, a new group made at the root took
    // the first row's state, and each row the one before it.
    const QList<QVariant> states = expandedStates.toMap()["Children"].toList();
    for (int i = 0; i < setAside.count(); i++) {
      restoreExpandedStates(i < states.count() ? states[i] : QVariant(), setAside[i]);
    }
    // Done once the rows are back, as a detached row cannot be selected. The selection also makes
    // this the group that targetGroup looks at first in the next call.
    if (target) {
      target->setSelected(true);
    }
    m_tree->refit();
    m_progress->setVisible(false);
  }

  // Objects whose group is gone come last: their entries still count, and their images go
  // where images without a saved place go.
  QHash<ImageTreeWidgetItem *, ImageTreeWidget::ImagePosition>
  ImageFileListWidget::savedPositions(QList<ImageTreeWidgetItem *> rows,
                                      const QList<QTreeWidgetItem *> &setAside) {
    QHash<ImageTreeWidgetItem *, ImageTreeWidget::ImagePosition> positions;
    if (!m_savedLayout) {
      // With no PVL layout read, the result is empty and looking up a row in it gives a default
      // place, which sends the image to the target group.
      return positions;
    }
    // Layout indexes in the order the tree shows their groups now, then the rest. With rows made
    // from objects 2 and 0 of three, the order is 2, 0, 1, and find() meets the entries of a
    // repeated id in that order.
    QList<int> objectOrder;
    for (QTreeWidgetItem *row : setAside) {
      const QVariant saved = row->data(0, SavedGroupRole);
      if (saved.isValid() && saved.toInt() < m_savedLayout->objects()) {
        objectOrder.append(saved.toInt());
      }
    }
    for (int i = 0; i < m_savedLayout->objects(); i++) {
      if (!objectOrder.contains(i)) {
        objectOrder.append(i);
      }
    }
    const int column = m_tree->sortColumn();
    const bool descending = m_tree->header()->sortIndicatorOrder() == Qt::DescendingOrder;
    // Puts the batch in the order the tree would show it, so that of two images with one id the
    // row shown first takes the first entry. Descending swaps the operands instead of negating the
    // result, which keeps equal rows in their order. The list is a copy, so the caller's order is
    // untouched.
    std::stable_sort(rows.begin(), rows.end(),
                     [column, descending](ImageTreeWidgetItem *a, ImageTreeWidgetItem *b) {
                       return descending ? b->sortsBefore(*a, column) : a->sortsBefore(*b, column);
                     });
    for (ImageTreeWidgetItem *row : rows) {
      positions[row] = find(row->image(), objectOrder);
    }
    return positions;
  }

  // Before the first row the layout ranked later: the saved order comes back whatever order
  // the images arrive in (inserted at its index, an image arriving before one saved ahead of
  // it took that one's place). Rows the layout did not place are passed over.
  void ImageFileListWidget::insertAtSavedRank(QTreeWidgetItem *group, ImageTreeWidgetItem *row,
                                              int rank) {
    // Stored before the search so that rows arriving later can be compared with this one. Between
    // ranks 0 and 2, rank 1 goes in at index 1; a row of equal rank goes after those already
    // there.
    row->setData(0, SavedRankRole, rank);
    int index = 0;
    while (index < group->childCount()) {
      // A row without a rank reads as 0 if converted, so validity is tested to pass over it rather
      // than compare it.
      const QVariant other = group->child(index)->data(0, SavedRankRole);
      if (other.isValid() && other.toInt() > rank) {
        break;
      }
      index++;
    }
    group->insertChild(index, row);
  }

  // The selected group, else a new one: under the list's row when the list has a name, else at
  // the root, where it enters the tree at once and so comes before the set-aside rows.
  QTreeWidgetItem *ImageFileListWidget::targetGroup(const QList<QTreeWidgetItem *> &selected,
                                                    ImageList *images,
                                                    QList<QTreeWidgetItem *> &setAside) {
    if (ImageTreeWidget::groupInList(selected)) {
      // The first selected row that is itself a group wins; selected image rows and list rows are
      // skipped.
      for (QTreeWidgetItem *item : selected) {
        if (item->data(0, Qt::UserRole).toInt() == ImageTreeWidget::GroupRow) {
          return item;
        }
      }
    }
    if (images->name().isEmpty()) {
      // Numbered from the top-level rows set aside: with three of them the new group is "Group 4".
      return m_tree->createGroup(nullptr, tr("Group %1").arg(setAside.count() + 1));
    }
    QTreeWidgetItem *listRow = nullptr;
    for (QTreeWidgetItem *item : setAside) {
      if (!listRow && item->data(0, Qt::UserRole).toInt() == ImageTreeWidget::ImageListRow &&
          item->text(0) == images->name()) {
        listRow = item;
      }
    }
    if (!listRow) {
      listRow = m_tree->createImageListNameItem(images->name());
      // The new list row is not in the tree yet; adding it to the caller's list is what makes
      // addImages insert it with the others.
      setAside.append(listRow);
    }
    return m_tree->createGroup(listRow);
  }

  void ImageFileListWidget::saveList() {
    QWidget *parentWidget = qobject_cast<QWidget *>(parent());
    const QString output = QFileDialog::getSaveFileName(
        parentWidget, tr("Choose output file"), QDir::currentPath() + "/files.lis",
        tr("List File (*.lis);;Text File (*.txt);;All Files (*.*)"));
    // An empty name means that the dialog was cancelled, and nothing is written.
    if (output.isEmpty()) {
      return;
    }
    ChosenFileName::requireWhole(output);
    TextFile file(output, "overwrite", "");
    for (int i = 0; i < m_tree->topLevelItemCount(); i++) {
      QTreeWidgetItem *row = m_tree->topLevelItem(i);
      for (int j = 0; j < row->childCount(); j++) {
        if (row->child(j)->type() == QTreeWidgetItem::UserType) {
          if (Image *image = static_cast<ImageTreeWidgetItem *>(row->child(j))->image()) {
            file.PutLine(image->fileName());
          }
        }
      }
    }
    // Closed here, so that a list the disk did not take is reported.
    file.Close();
  }

  void ImageFileListWidget::contextMenuEvent(QContextMenuEvent *event) {
    // The menu lives only for this call, and adding an action does not make the menu its owner, so
    // the tree's actions outlast it. A null in the list marks a separator.
    QMenu menu;
    for (QAction *action : getViewActions()) {
      if (action) {
        menu.addAction(action);
      }
      else {
        menu.addSeparator();
      }
    }
    menu.exec(event->globalPos());
  }

  // Builds the help page around a picture of the given container. The scroll area has no parent
  // and is returned to the caller, while the inner widget belongs to it.
  QWidget *ImageFileListWidget::getLongHelp(QWidget *fileListContainer) {
    QScrollArea *longHelpWidgetScrollArea = new QScrollArea;
    QWidget *longHelpWidget = new QWidget;
    longHelpWidgetScrollArea->setWidget(longHelpWidget);
    QVBoxLayout *longHelpLayout = new QVBoxLayout;
    // The scroll area does not resize its widget by default, and the widget is still empty when
    // set; this constraint makes it follow the size of its contents as the labels are added.
    longHelpLayout->setSizeConstraint(QLayout::SetFixedSize);
    longHelpWidget->setLayout(longHelpLayout);

    longHelpLayout->addWidget(new QLabel(tr("<h2>Image File List</h2>")));

    QLabel *preview = new QLabel;
    if (fileListContainer) {
      // The picture is fitted inside 500 by 200 with its proportions kept: a container of 1000 by
      // 800 comes out as 250 by 200.
      preview->setPixmap(fileListContainer->grab().scaled(500, 200, Qt::KeepAspectRatio,
                                                          Qt::SmoothTransformation));
    }
    else {
      // With no container, an empty widget is made just to be pictured; the pixmap is a copy, so
      // the widget can be deleted at once.
      ImageFileListWidget *temporary = new ImageFileListWidget;
      temporary->resize(500, 200);
      preview->setPixmap(temporary->grab());
      delete temporary;
    }
    longHelpLayout->addWidget(preview);

    QLabel *text = new QLabel(
        tr("The mosaic file list is designed to help to organize your files within the %1 "
           "project. The file list supports changing multiple files simultaneously using the "
           "right-click menus after selecting several images or groups.<br><h3>Groups</h3><p>"
           "Every cube must be inside of a group. These groups can be renamed by double clicking "
           "on them. To move a cube between groups, click and drag it to the group you want it "
           "in. This works for multiple cubes also. You can change all of the cubes in a group by "
           "right clicking on the group name. You can add a group by right clicking in the white "
           "space below the last cube or on an existing group.</p><h3>Columns</h3>Show and hide "
           "columns by using the view menu. These columns show relevant data about the cube, "
           "including statistical information. Some of this information will be blank if you do "
           "not run the application, <i>geomsummary</i>, before opening the cube.<h3>Sorting</h3>"
           "Sort cubes within each group in ascending or descending order by clicking on the "
           "column title of the column that you want to sort on. Clicking on the title again "
           "will reverse the sorting order. You can also drag and drop a cube between two other "
           "cubes to change where it is in the list.")
            .arg(QApplication::applicationName()));
    text->setWordWrap(true);
    // A wrapped label in a fixed-size layout would take its one-line width; it wraps to the
    // picture's width instead, so that the page reads without scrolling sideways.
    text->setFixedWidth(500);
    longHelpLayout->addWidget(text);
    longHelpLayout->addStretch();
    return longHelpWidgetScrollArea;
  }
}
