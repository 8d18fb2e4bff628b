/*
 * Supplies the defaults for queue actions: not started, type None, and a stop that does nothing
 * unless overridden.
 */
#include "ViewportBufferAction.h"

namespace Tavi {
  ViewportBufferAction::ViewportBufferAction() : m_started(false) {
  }


  ViewportBufferAction::~ViewportBufferAction() {
  }


  ViewportBufferAction::ActionType ViewportBufferAction::getActionType() const {
    return None;
  }


  void ViewportBufferAction::stop() {
  }
}
