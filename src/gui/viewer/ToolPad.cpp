#include "ToolPad.h"

#include <QActionGroup>

namespace Tavi {
  ToolPad::ToolPad(const QString &title, QWidget *parent) : QToolBar(title, parent) {
    // A pad made without a parent still owns its group.
    m_group = new QActionGroup(parent ? static_cast<QObject *>(parent) : this);
    m_group->setExclusive(true);
    setIconSize(QSize(22, 22));
  }


  void ToolPad::addAction(QAction *action) {
    m_group->addAction(action);
    QToolBar::addAction(action);
  }
}
