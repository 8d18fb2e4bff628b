#ifndef GuiScreenshot_h
#define GuiScreenshot_h

#include <QImage>
#include <QString>

class QWidget;

namespace Tavi {
  namespace Testing {
    /**
     * Screenshots of the windows and dialogs a test drives, rendered with
     * QWidget::grab and kept as PNG files in the build's
     * tests/gui-screenshots/ folder (or the folder TAVI_GUI_SCREENSHOTS
     * names), so that a person can look at what the tests saw. A file is
     * named after the running test (in a program a test started, the test
     * that TAVI_GUI_SCREENSHOT_TEST names) and the given name.
     */
    class GuiScreenshot {
      public:
        //! Saves the widget's picture and returns it; the path goes to path when given.
        static QImage save(QWidget *widget, const QString &name, QString *path = nullptr);
        static QString folder();
    };
  }
}

#endif
