#ifndef ImageGroupTreeWidgetItem_h
#define ImageGroupTreeWidgetItem_h

#include <QObject>
#include <QPointer>
#include <QTreeWidgetItem>

namespace Tavi {
  class ImageList;

  //! A project tree row for one image list; its tool tip follows the list's count.
  class ImageGroupTreeWidgetItem : public QObject, public QTreeWidgetItem {
      Q_OBJECT

    public:
      ImageGroupTreeWidgetItem(ImageList *imageList, QTreeWidget *parent = nullptr);
      ~ImageGroupTreeWidgetItem() override;

      ImageList *imageList();
      //! Marks every image of the list selected or not, as the row is.
      void selectionChanged();

    public slots:
      void updateCount(int newCount);

    private:
      //! Null from the list's end on: the row itself goes only on the next pass of the event
      //! loop, and a selection change before then visits it.
      QPointer<ImageList> m_imageList;
  };
}

#endif
