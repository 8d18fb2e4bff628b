#ifndef ImageTreeWidget_h
#define ImageTreeWidget_h

#include <QList>
#include <QMap>
#include <QPointer>
#include <QTreeWidget>

class QAction;

namespace Tavi {
  class Directory;
  class DisplayProperties;
  class Image;
  class ImageList;
  class ImageTreeWidgetItem;

  /**
   * The tree of the image file list: one row per image, gathered into named
   * groups, the groups under one row per named image list (at the root for
   * unnamed lists). Check boxes and selection are bound both ways to the
   * images' display properties; changes in either direction are applied in
   * one queued pass per event-loop turn however many arrive.
   *
   * Invariant: the map from display properties to rows and the list of rows
   * waiting to be read refer only to rows that exist; a row deleted with its
   * group or image-list row leaves both first. A pass that reads properties
   * into rows writes nothing back and walks a list of its own: what changes
   * meanwhile is queued for the next pass.
   */
  class ImageTreeWidget : public QTreeWidget {
      Q_OBJECT

    public:
      //! A row position as (top-level row, index among its children); (-1, -1) is invalid.
      class ImagePosition {
        public:
          ImagePosition();
          ImagePosition(int outerIndex, int innerIndex);
          ImagePosition(const ImagePosition &other);
          virtual ~ImagePosition();

          void setPosition(int outerIndex, int innerIndex);
          int group() const;
          int index() const;
          bool isValid() const;
          void swap(ImagePosition &other);
          bool operator<(const ImagePosition &rhs);
          ImagePosition &operator=(const ImagePosition &rhs);

        private:
          int m_group;
          int m_index;
      };

      explicit ImageTreeWidget(Directory *directory = nullptr, QWidget *parent = nullptr);
      ~ImageTreeWidget() override;

      QList<QAction *> actions();
      QList<QAction *> getViewActions();
      void updateViewActs();

      QTreeWidgetItem *addGroup(QString imageListName, QString groupName = QString(),
                                int index = -1);
      QTreeWidgetItem *createGroup(QTreeWidgetItem *imageListItem, QString groupName = QString(),
                                   int index = -1);
      QTreeWidgetItem *createImageListNameItem(QString name);
      QTreeWidgetItem *imageListTreeItem(QString imageListName);

      ImageTreeWidgetItem *prepCube(ImageList *imageList, Image *image);
      ImageTreeWidgetItem *treeItem(Image *image);
      ImageTreeWidgetItem *treeItem(DisplayProperties *displayProperties);
      ImageList imagesInView();
      ImageList selectedDisplays();

      void enqueueReadDisplayProperties(ImageTreeWidgetItem *item);
      void refit();
      void disableSort();

      static bool groupInList(QList<QTreeWidgetItem *> items);
      static bool mosaicItemInList(QList<QTreeWidgetItem *> items);

      //! The kind marker of plain rows, in column 0 under the user role.
      enum PlainRowKind {
        GroupRow = 1,
        ImageListRow = 2
      };

    signals:
      void queueSelectionChanged();
      void queueReadDisplayProperties();

    public slots:
      QTreeWidgetItem *addGroup();
      void deleteSelectedGroups();
      void imageDeleted(QObject *imageObj);
      void onItemChanged(QTreeWidgetItem *item, int column);
      void onSelectionChanged();
      void onQueuedReadDisplayProperties();
      void onQueuedSelectionChanged();
      void propertiesChanged(DisplayProperties *changed);
      void renameSelectedGroup();
      void requestCloseSelected();
      void toggleColumnVisible();
      void updateDragAndDropability();
      void setDefaultFileListCols();

    protected:
      void contextMenuEvent(QContextMenuEvent *event) override;
      void dropEvent(QDropEvent *event) override;
      void mousePressEvent(QMouseEvent *event) override;

    private:
      static int kindOf(const QTreeWidgetItem *item);
      static QString settingsFile();
      //! Takes every image row under a plain row out of the map and the pending reads.
      void forgetRowsUnder(QTreeWidgetItem *item);
      QList<ImageTreeWidgetItem *> imageRows() const;

      Directory *m_directory;
      QList<QAction *> m_viewActs;
      QPointer<QAction> m_setFileListColsAct;
      //! Keyed by the properties as QObjects, so that dying ones are looked up without a cast.
      QMap<const QObject *, ImageTreeWidgetItem *> m_displayPropsToTreeItemLookup;
      bool m_queuedSelectionChanged;
      QList<ImageTreeWidgetItem *> m_queuedReadDisplayPropertiesItems;
      //! Set while queued rows read their properties: their own box changes are not the user's.
      bool m_readingDisplayProperties;
  };
}

#endif
