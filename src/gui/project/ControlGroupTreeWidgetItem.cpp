/*
 * Shows a control list as a tree row and passes the row's selection on to the display properties
 * of the networks in the list. The list's own signals drive it: countChanged refreshes the tool
 * tip, and destroyed schedules the row's deletion.
 */
#include "ControlGroupTreeWidgetItem.h"

#include "Control.h"
#include "ControlDisplayProperties.h"
#include "ControlList.h"
#include "ProjectIcons.h"

namespace Tavi {
  ControlGroupTreeWidgetItem::ControlGroupTreeWidgetItem(ControlList *controlList,
                                                         QTreeWidget *parent)
      : QObject(), QTreeWidgetItem(parent, UserType), m_controlList(controlList) {
    setText(0, controlList->name());
    setFlags(Qt::ItemIsEditable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    setIcon(0, ProjectIcons::icon(":folder"));
    // The signal connected below reports later changes only, so the tool tip for the present count
    // is set by hand.
    updateCount(controlList->count());
    connect(controlList, SIGNAL(destroyed(QObject *)), this, SLOT(deleteLater()));
    connect(controlList, SIGNAL(countChanged(int)), this, SLOT(updateCount(int)));
  }

  ControlGroupTreeWidgetItem::~ControlGroupTreeWidgetItem() {
    m_controlList = nullptr;
  }

  ControlList *ControlGroupTreeWidgetItem::controlList() {
    return m_controlList;
  }

  void ControlGroupTreeWidgetItem::selectionChanged() {
    if (!m_controlList) {
      return;
    }
    for (Control *control : *m_controlList) {
      control->displayProperties()->setSelected(isSelected());
    }
  }

  void ControlGroupTreeWidgetItem::updateCount(int newCount) {
    setToolTip(0, tr("%1 Control Networks").arg(newCount));
  }
}
