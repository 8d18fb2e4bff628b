#ifndef ProjectTreeWidget_h
#define ProjectTreeWidget_h

#include <QTreeWidget>

namespace Tavi {
  class Control;
  class ControlList;
  class Directory;
  class ImageList;

  /**
   * The overview tree of the project window: the project row (renamed in
   * place through an undoable rename), its six folder rows, the image and
   * control lists under their folders and the networks under their lists.
   * Selecting rows marks the listed images and networks selected; the
   * context menu offers the directory's actions for the selection.
   */
  class ProjectTreeWidget : public QTreeWidget {
      Q_OBJECT

    public:
      explicit ProjectTreeWidget(Directory *directory, QWidget *parent = nullptr);
      ~ProjectTreeWidget() override;

    signals:
      void delayedEnableEditing(QTreeWidgetItem *itemToEnableEditingOn);

    public slots:
      void addImageGroup(ImageList *images);
      void addControlGroup(ControlList *controlList);
      void addControl(Control *control);

    protected:
      void contextMenuEvent(QContextMenuEvent *event) override;

    private slots:
      void enableEditing(QTreeWidgetItem *item);
      void onItemChanged(QTreeWidgetItem *item, int column);
      void onProjectNameChanged();
      void onSelectionChanged();

    private:
      void initProjectTree();
      QTreeWidgetItem *folderRow(QTreeWidgetItem *parent, const QString &text, const QString &icon);

      Directory *m_directory;
      QTreeWidgetItem *m_projectItem;
      QTreeWidgetItem *m_controlNetworksItem;
      QTreeWidgetItem *m_imagesItem;
      QTreeWidgetItem *m_shapeModelsItem;
      QTreeWidgetItem *m_targetBodyItem;
      QTreeWidgetItem *m_spacecraftItem;
      QTreeWidgetItem *m_resultsItem;
      bool m_ignoreItemChanges;
  };
}

#endif
