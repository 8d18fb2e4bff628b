#ifndef ControlTreeWidgetItem_h
#define ControlTreeWidgetItem_h

#include <QObject>
#include <QPointer>
#include <QTreeWidgetItem>

namespace Tavi {
  class Control;

  //! A project tree row for one control network.
  class ControlTreeWidgetItem : public QObject, public QTreeWidgetItem {
      Q_OBJECT

    public:
      ControlTreeWidgetItem(Control *control, QTreeWidget *parent = nullptr);
      ~ControlTreeWidgetItem() override;

      Control *control();
      //! Marks the network selected or not, as the row is.
      void selectionChanged();

    private:
      //! Null from the network's end on: the row itself goes only on the next pass of the event
      //! loop, and a selection change before then visits it.
      QPointer<Control> m_control;
  };
}

#endif
