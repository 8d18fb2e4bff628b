/*
 * Pushes a cursor on the application's stack when built and pops it exactly once, through
 * restore() or the destructor.
 */
#include "CursorOverride.h"

#include <QApplication>
#include <QCursor>

namespace Tavi {
  CursorOverride::CursorOverride(Qt::CursorShape shape) : m_active(true) {
    QApplication::setOverrideCursor(QCursor(shape));
  }


  CursorOverride::~CursorOverride() {
    restore();
  }


  void CursorOverride::restore() {
    if (!m_active) return;
    m_active = false;
    QApplication::restoreOverrideCursor();
  }
}
