#ifndef ImageFileListWidget_h
#define ImageFileListWidget_h

#include <memory>

#include <QHash>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include "ImageTreeWidget.h"

class QTreeWidgetItem;
class QXmlStreamWriter;

namespace Tavi {
  class Directory;
  class FileName;
  class Image;
  class ImageList;
  class ProgressBar;
  class Project;
  class PvlObject;
  class XmlStackedHandlerReader;

  /**
   * The image file list: an image tree that places opened images in their
   * groups (by a saved layout, the selected group or a new group), and
   * saves and restores its columns and groups as the imageFileList element
   * of a project's directory file and as the ImageFileList object of a
   * mosaic project file. It also writes the cube list of its images.
   *
   * The group rows made from a saved layout carry the index of their object
   * in it, and the image rows it placed the index of their entry in their
   * group: images of later batches find their group whatever the sort did to
   * the rows, and their place among the rows already there. A group row
   * restored from a directory file also keeps the ids of its images the
   * project did not hold, which its save writes back after its rows.
   */
  class ImageFileListWidget : public QWidget {
      Q_OBJECT

    public:
      explicit ImageFileListWidget(Directory *directory = nullptr, QWidget *parent = nullptr);
      ~ImageFileListWidget() override;

      QWidget *getProgress();
      QList<QAction *> actions();
      QList<QAction *> getViewActions();
      QList<QAction *> getExportActions();

      PvlObject toPvl() const;
      void fromPvl(PvlObject &pvl);
      void save(QXmlStreamWriter &stream, Project *project, FileName newProjectRoot) const;
      void load(XmlStackedHandlerReader *xmlReader);

      static QWidget *getLongHelp(QWidget *fileListContainer = nullptr);

    public slots:
      void addImages(ImageList *images);
      void saveList();

    protected:
      void contextMenuEvent(QContextMenuEvent *event) override;

    private:
      class XmlHandler;

      /**
       * The place the saved layout gives the image: that of the entry of its
       * id after the ones the images of that id placed before it took, the
       * layout's objects taken in the given order. Images may share an id
       * (one listed twice, or ids a damaged file gives alike), and the first
       * entry of the id for each of them placed a later one before an
       * earlier, so that a saved list read back saved in another order.
       */
      ImageTreeWidget::ImagePosition find(const Image *image, const QList<int> &objectOrder);
      /**
       * The saved places of the new rows. The rows ask for them in the order
       * the tree sorts them, and the groups are walked in the order of their
       * rows, so that images sharing an id take the id's entries in the order
       * the sorted list that wrote them had them; in arrival and file order,
       * a row of another name took an entry written for its twin, the sort
       * moved it, and the list was saved otherwise.
       */
      QHash<ImageTreeWidgetItem *, ImageTreeWidget::ImagePosition>
      savedPositions(QList<ImageTreeWidgetItem *> rows, const QList<QTreeWidgetItem *> &setAside);
      static void insertAtSavedRank(QTreeWidgetItem *group, ImageTreeWidgetItem *row, int rank);
      QTreeWidgetItem *targetGroup(const QList<QTreeWidgetItem *> &selected, ImageList *images,
                                   QList<QTreeWidgetItem *> &setAside);
      void save(QXmlStreamWriter &stream, QTreeWidgetItem *itemToWrite) const;
      static QVariant saveExpandedStates(QTreeWidgetItem *item);
      static void restoreExpandedStates(QVariant expandedStates, QTreeWidgetItem *item);

      QPointer<ProgressBar> m_progress;
      std::unique_ptr<PvlObject> m_savedLayout;
      //! How many images of each id took their place from the saved layout.
      QHash<QString, int> m_placedIds;
      ImageTreeWidget *m_tree;
      Directory *m_directory;
      std::vector<std::unique_ptr<XmlHandler>> m_xmlHandlers;
  };
}

#endif
