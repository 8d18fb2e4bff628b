/*
 * Shows one control network as a tree row. The row takes its text from the network's display
 * properties once, when it is built, passes its selection back to them, and is scheduled for
 * deletion when the network is destroyed.
 */
#include "ControlTreeWidgetItem.h"

#include "Control.h"
#include "ControlDisplayProperties.h"
#include "ProjectIcons.h"

namespace Tavi {
  ControlTreeWidgetItem::ControlTreeWidgetItem(Control *control, QTreeWidget *parent)
      : QObject(), QTreeWidgetItem(parent, UserType), m_control(control) {
    setText(0, control->displayProperties()->displayName());
    setIcon(0, ProjectIcons::icon(":tieFit"));
    connect(control, SIGNAL(destroyed(QObject *)), this, SLOT(deleteLater()));
  }

  ControlTreeWidgetItem::~ControlTreeWidgetItem() {
    m_control = nullptr;
  }

  Control *ControlTreeWidgetItem::control() {
    return m_control;
  }

  void ControlTreeWidgetItem::selectionChanged() {
    if (!m_control) {
      return;
    }
    m_control->displayProperties()->setSelected(isSelected());
  }
}
