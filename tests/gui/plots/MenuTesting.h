#ifndef MenuTesting_h
#define MenuTesting_h

#include <QAction>
#include <QList>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QString>
#include <QStringList>

namespace Tavi {
  namespace Testing {
    //! The actions' texts in their order, which is the order the user sees them in.
    inline QStringList texts(const QList<QAction *> &actions) {
      QStringList list;
      for (QAction *action : actions) list << action->text();
      return list;
    }

    //! The menu of that title on the window's menu bar; null where there is none.
    inline QMenu *menu(QMainWindow &window, const QString &title) {
      for (QAction *action : window.menuBar()->actions()) {
        if (action->text() == title) return action->menu();
      }
      return nullptr;
    }
  }
}

#endif
