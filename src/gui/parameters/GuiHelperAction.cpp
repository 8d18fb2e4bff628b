/*
 * Relays a plain QAction click as a signal that carries the function name stored at construction.
 */
#include "GuiHelperAction.h"

namespace Tavi {
  GuiHelperAction::GuiHelperAction(QObject *parent, const QString &funct)
      : QAction(parent), p_funct(funct) {
    connect(this, &QAction::triggered, this, &GuiHelperAction::retrigger);
  }


  GuiHelperAction::~GuiHelperAction() {
  }


  void GuiHelperAction::retrigger() {
    emit trigger(p_funct);
  }
}
