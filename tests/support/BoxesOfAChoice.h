#ifndef BoxesOfAChoice_h
#define BoxesOfAChoice_h

#include <functional>
#include <vector>

#include <QCoreApplication>
#include <QStringList>

#include "GuiServiceRecorder.h"
#include "GuiTestApplication.h"
#include "ModalAnswerer.h"

namespace Tavi {
  namespace Testing {
    /**
     * The boxes a user's action shows, each answered OK, while the file
     * choosers give the names chosen in turn. The action runs from the
     * event loop, as a menu entry's does, with errors shown in the
     * programs' own box, so that an error the action lets out is a box too.
     */
    inline std::vector<ModalAnswerer::Seen> boxesOfAChoice(const QStringList &chosen,
                                                           const std::function<void()> &action) {
      GuiServiceRecorder services;
      for (const QString &name : chosen) services.choose(name);
      ModalAnswerer answerer;
      answerer.answer("OK");
      GuiTestApplication::showErrorBoxes(true);
      QMetaObject::invokeMethod(qApp, action, Qt::QueuedConnection);
      QCoreApplication::processEvents();
      GuiTestApplication::showErrorBoxes(false);
      return answerer.seen();
    }
  }
}

#endif
