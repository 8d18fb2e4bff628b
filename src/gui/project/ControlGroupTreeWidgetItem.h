#ifndef ControlGroupTreeWidgetItem_h
#define ControlGroupTreeWidgetItem_h

#include <QObject>
#include <QPointer>
#include <QTreeWidgetItem>

namespace Tavi {
  class ControlList;

  //! A project tree row for one control list; its tool tip follows the list's count.
  class ControlGroupTreeWidgetItem : public QObject, public QTreeWidgetItem {
      Q_OBJECT

    public:
      ControlGroupTreeWidgetItem(ControlList *controlList, QTreeWidget *parent = nullptr);
      ~ControlGroupTreeWidgetItem() override;

      ControlList *controlList();
      //! Marks every network of the list selected or not, as the row is.
      void selectionChanged();

    public slots:
      void updateCount(int newCount);

    private:
      //! Null from the list's end on: the row itself goes only on the next pass of the event
      //! loop, and a selection change before then visits it.
      QPointer<ControlList> m_controlList;
  };
}

#endif
