#ifndef ContextMenus_h
#define ContextMenus_h

#include <functional>

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QStringList>
#include <QTimer>

#include "GuiScreenshot.h"

namespace Tavi {
  namespace Testing {
    //! Shows the context menu a tree shows for a right click in its viewport; the work runs while it is open.
    inline void withMenuOf(QAbstractItemView *tree, const std::function<void(QMenu *)> &work) {
      QWidget *widget = tree->viewport();
      QTimer closer;
      closer.setSingleShot(true);
      QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
          work(menu);
        }
      });
      closer.start(0);
      QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), widget->mapToGlobal(QPoint(2, 2)));
      QApplication::sendEvent(widget, &event);
    }

    //! The entries of the context menu a tree shows for a right click in its viewport.
    inline QStringList menuOf(QAbstractItemView *tree, const QString &screenshot) {
      QStringList entries;
      withMenuOf(tree, [&](QMenu *menu) {
        for (QAction *action : menu->actions()) {
          entries << (action->isSeparator() ? QString("--") : action->text());
        }
        GuiScreenshot::save(menu, screenshot);
        menu->close();
      });
      return entries;
    }

    //! Chooses the entry of that text from the tree's context menu, as a click on it does.
    inline void choose(QAbstractItemView *tree, const QString &entry, const QString &screenshot) {
      withMenuOf(tree, [&](QMenu *menu) {
        for (QAction *action : menu->actions()) {
          if (action->text() == entry) {
            GuiScreenshot::save(menu, screenshot);
            menu->close();
            action->trigger();
            return;
          }
        }
        ADD_FAILURE() << "no entry " << entry.toStdString();
        menu->close();
      });
    }
  }
}

#endif
