/*
 * Clears only the minimised bit, so a maximised window stays maximised, then shows, raises and
 * activates it.
 */
#include "FrontWindow.h"

#include <QWidget>

namespace Tavi {
  void FrontWindow::show(QWidget *window) {
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
  }
}
