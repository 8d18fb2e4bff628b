// Looks at the installed cube viewer's window from inside its own process,
// as a user does who moves the pointer over the cube: Qt loads this generic
// plug-in when QT_QPA_GENERIC_PLUGINS names it. Once a viewport is shown, it
// moves the pointer to the viewport's middle until the status bar tracks a
// sample and its value there (ten seconds at most), prints what the status bar's position
// labels then say (the text of each, or "hidden"),
// saves a picture of the window under TAVI_VIEWER_SCREENSHOT (when given)
// and closes the window, which ends the program. It knows the window only
// by what Qt shows of it (class names and the labels' tool tips), so it
// links no Tavi code. A window that shows no viewport within two minutes
// ends the program with status 1.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGenericPlugin>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QRegExp>
#include <QStatusBar>
#include <QTimer>

#include <iostream>

namespace {
  //! The first visible viewport of a shown main window, or null.
  QAbstractScrollArea *shownViewport(QMainWindow *&window) {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
      window = qobject_cast<QMainWindow *>(widget);
      if (!window || !window->isVisible()) continue;
      for (QAbstractScrollArea *area : window->findChildren<QAbstractScrollArea *>()) {
        if (area->inherits("Tavi::MdiCubeViewport") && area->isVisible() &&
            area->viewport()->width() > 0) {
          return area;
        }
      }
    }
    window = nullptr;
    return nullptr;
  }

  //! What the status bar's label of that tool tip says, or "hidden".
  QString labelText(QMainWindow *window, const QString &toolTip) {
    for (QLabel *label : window->statusBar()->findChildren<QLabel *>()) {
      if (label->toolTip() == toolTip) return label->isVisible() ? label->text() : "hidden";
    }
    return "missing";
  }

  class ViewerDriver : public QObject {
      Q_OBJECT

    public:
      ViewerDriver() {
        connect(&m_timer, &QTimer::timeout, this, &ViewerDriver::step);
        m_timer.start(50);
        m_clock.start();
      }

    private:
      //! One look at the window: the pointer is moved once a viewport is there, then read.
      void step() {
        if (m_done) return;
        QMainWindow *window = nullptr;
        QAbstractScrollArea *viewport = shownViewport(window);
        if (!viewport) {
          if (m_clock.hasExpired(120000)) {
            std::cout << "Gave up after two minutes: no viewport shown" << std::endl;
            m_done = true;
            QApplication::exit(1);
          }
          return;
        }
        if (!m_shown.isValid()) {
          m_shown.start();
          window->activateWindow();
        }
        // The pointer itself goes there too, as a user's hand puts it: the
        // tracking looks for it again whenever the viewport is redrawn.
        QWidget *display = viewport->viewport();
        const QPoint middle(display->width() / 2, display->height() / 2);
        QCursor::setPos(display->mapToGlobal(middle));
        QMouseEvent move(QEvent::MouseMove, middle, display->mapToGlobal(middle), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(display, &move);
        // Tracked once a sample is named and its value read (not "BUSY" while the cube loads).
        const bool tracked = labelText(window, "Sample Position").contains(QRegExp("[0-9]")) &&
                             labelText(window, "Gray Pixel Value") != "BUSY";
        if (!tracked && !m_shown.hasExpired(10000)) return;
        std::cout << "Sample = " << labelText(window, "Sample Position").toStdString()
                  << "\nLine = " << labelText(window, "Line Position").toStdString()
                  << "\nLatitude = " << labelText(window, "Latitude Position").toStdString()
                  << "\nLongitude = " << labelText(window, "Longitude Position").toStdString()
                  << "\nValue = " << labelText(window, "Gray Pixel Value").toStdString()
                  << std::endl;
        const QString screenshot = qEnvironmentVariable("TAVI_VIEWER_SCREENSHOT");
        if (!screenshot.isEmpty()) window->grab().save(screenshot);
        m_done = true;
        window->close();
      }

      bool m_done = false;
      QTimer m_timer;
      QElapsedTimer m_clock;
      QElapsedTimer m_shown;
  };

  class ViewerDriverPlugin : public QGenericPlugin {
      Q_OBJECT
      Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QGenericPluginFactoryInterface" FILE "ViewerDriver.json")

    public:
      QObject *create(const QString &, const QString &) override {
        return new ViewerDriver;
      }
  };
}

#include "ViewerDriver.moc"
