#ifndef ToolActions_h
#define ToolActions_h

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QPixmap>
#include <QString>
#include <QToolButton>

namespace Tavi {
  class ToolPad;

  /**
   * The actions the viewer tools make alike: a pad button, owned by the
   * pad, and a menu or shortcut action, owned by the tool's parent widget
   * and connected through triggered() (Qt 5 has no activated() on actions).
   * Icon names are paths; an empty one leaves the action without a picture.
   */
  inline QAction *toolPadButton(QObject *pad, const QString &icon, const QString &toolTip,
                                const QKeySequence &shortcut, const QString &whatsThis) {
    QAction *action = new QAction(pad);
    action->setIcon(QPixmap(icon));
    action->setToolTip(toolTip);
    action->setShortcut(shortcut);
    action->setWhatsThis(whatsThis);
    return action;
  }

  //! An auto-raised tool button of a tool's page with a 22 x 22 icon.
  inline QToolButton *toolBarButton(QWidget *page, const QString &icon, const QString &toolTip,
                                    const QString &whatsThis) {
    QToolButton *button = new QToolButton(page);
    if (!icon.isEmpty()) button->setIcon(QPixmap(icon));
    button->setToolTip(toolTip);
    button->setWhatsThis(whatsThis);
    button->setAutoRaise(true);
    button->setIconSize(QSize(22, 22));
    return button;
  }

  template <typename ToolType>
  QAction *toolMenuAction(QObject *owner, ToolType *tool, const QString &text,
                          const QKeySequence &shortcut, const QString &icon,
                          void (ToolType::*slot)()) {
    QAction *action = new QAction(owner);
    action->setText(text);
    action->setShortcut(shortcut);
    if (!icon.isEmpty()) action->setIcon(QPixmap(icon));
    QObject::connect(action, &QAction::triggered, tool, slot);
    return action;
  }
}

#endif
