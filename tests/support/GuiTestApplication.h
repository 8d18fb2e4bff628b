#ifndef GuiTestApplication_h
#define GuiTestApplication_h

#include <QApplication>

#include "QTaviApplication.h"
#include <QStringList>

namespace Tavi {
  namespace Testing {
    /**
     * The widget application object of the widget tests. An IException
     * that an event handler or a queued slot raises (a paint, a resize, a
     * reply of the cube data thread) must not end the process: the
     * programs' application object catches it, and this one reports it by
     * failing the test that was running instead of showing the "Error" box,
     * or gives it to an EventErrorCatcher when the test expects it.
     */
    class GuiTestApplication : public QTaviApplication {
      public:
        GuiTestApplication(int &argc, char **argv);

        //! While true, errors are shown in the programs' own "Error" box (for its tests).
        static void showErrorBoxes(bool show);

      protected:
        void reportError(const IException &error) override;
    };

    /**
     * While it lives, errors raised in events are collected (their
     * rendering without file and line, newest first) instead of failing
     * the running test. GUI thread only; catchers do not nest.
     */
    class EventErrorCatcher {
      public:
        EventErrorCatcher();
        ~EventErrorCatcher();

        const QStringList &errors() const;

      private:
        EventErrorCatcher(const EventErrorCatcher &) = delete;
        EventErrorCatcher &operator=(const EventErrorCatcher &) = delete;

        QStringList m_errors;
        friend class GuiTestApplication;
    };

    /**
     * Called once at static initialisation by a test file whose cases need
     * a real X display (its tests carry the xvfb label): the test main then
     * uses Qt's xcb platform when DISPLAY names a display, and the offscreen
     * platform otherwise, on which those cases skip. Returns true.
     */
    bool useXDisplay();
    bool xDisplayWanted();
    //! Whether the running test binary is on an X display.
    bool onXDisplay();
  }
}

#endif
