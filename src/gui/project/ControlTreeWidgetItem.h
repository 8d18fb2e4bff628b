#ifndef ControlTreeWidgetItem_h
#define ControlTreeWidgetItem_h

#include <QObject>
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
      Control *m_control;
  };
}

#endif
