/*
 * Pushes one wait cursor when constructed and pops it exactly once, whether restore() or the
 * destructor runs first.
 */
#include "PteditWaitCursor.h"

#include <QApplication>

namespace Tavi {
  PteditWaitCursor::PteditWaitCursor() : m_set(true) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  }


  PteditWaitCursor::~PteditWaitCursor() {
    restore();
  }


  void PteditWaitCursor::restore() {
    if (!m_set) return;
    m_set = false;
    QApplication::restoreOverrideCursor();
  }
}
