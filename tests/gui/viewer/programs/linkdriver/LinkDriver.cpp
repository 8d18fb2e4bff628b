// Follows an http link from inside an installed program, as a click on a
// feature's website does: Qt loads this generic plug-in when
// QT_QPA_GENERIC_PLUGINS names it. Once the program's main window shows, it
// asks the desktop to open LINKDRIVER_URL and prints what came of it:
// "Opened = yes" or "no", then one of
//   "Loaded = yes" (or "no"), "Title = ..." and "Url = ..." once a top-level
//     web view has loaded the page;
//   "Box = <title>: <text>" when a message box shows instead;
//   "Browser = ran" once the file LINKDRIVER_BROWSER_RAN exists (the
//     recorder that the preferences name as the browser has run);
//   "Nothing opened" after a minute, ending the program with status 1.
// It saves a picture of the web view, or else of the main window, as
// LINKDRIVER_SCREENSHOT, and closes the windows, which ends the program. It
// knows the windows only by what Qt shows of them (class names, properties
// and signals by name), so it links no Tavi code and no web view.
#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGenericPlugin>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <iostream>

namespace {
  class LinkDriver : public QObject {
      Q_OBJECT

    public:
      LinkDriver() {
        qApp->installEventFilter(this);
        connect(&m_timer, &QTimer::timeout, this, &LinkDriver::step);
        m_timer.start(50);
        m_clock.start();
      }

      bool eventFilter(QObject *watched, QEvent *event) override {
        // Met as it shows, before its page can have loaded: the load runs on the event loop.
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->isWindow() && watched->inherits("QWebView") &&
            !m_view) {
          m_view = static_cast<QWidget *>(watched);
          connect(m_view, SIGNAL(loadFinished(bool)), this, SLOT(loaded(bool)));
        }
        if (event->type() == QEvent::Show && !m_done) {
          if (QMessageBox *box = qobject_cast<QMessageBox *>(watched)) {
            say("Box = " + box->windowTitle() + ": " + box->text());
            QTimer::singleShot(0, box, &QMessageBox::accept);
            finish(box);
          }
        }
        return false;
      }

    private slots:
      void loaded(bool ok) {
        if (m_done) return;
        say(QString("Loaded = ") + (ok ? "yes" : "no"));
        say("Title = " + m_view->property("title").toString());
        say("Url = " + m_view->property("url").toUrl().toString());
        finish(m_view);
      }

    private:
      void step() {
        if (m_done) return;
        if (!m_window) {
          for (QWidget *widget : QApplication::topLevelWidgets()) {
            QMainWindow *window = qobject_cast<QMainWindow *>(widget);
            if (window && window->isVisible()) m_window = window;
          }
          if (!m_window) return;
          const bool opened = QDesktopServices::openUrl(QUrl(qEnvironmentVariable("LINKDRIVER_URL")));
          say(QString("Opened = ") + (opened ? "yes" : "no"));
          return;
        }
        if (QFileInfo::exists(qEnvironmentVariable("LINKDRIVER_BROWSER_RAN"))) {
          say("Browser = ran");
          finish(m_window);
        }
        else if (m_clock.hasExpired(60000)) {
          say("Nothing opened");
          m_done = true;
          QApplication::exit(1);
        }
      }

      void finish(QWidget *shown) {
        m_done = true;
        const QString screenshot = qEnvironmentVariable("LINKDRIVER_SCREENSHOT");
        if (!screenshot.isEmpty()) shown->grab().save(screenshot);
        // After the box's own loop has taken its answer, or at once.
        QTimer::singleShot(0, this, [this] {
          if (m_view) m_view->close();
          if (m_window) m_window->close();
        });
      }

      static void say(const QString &line) {
        std::cout << line.toStdString() << std::endl;
      }

      bool m_done = false;
      QPointer<QMainWindow> m_window;
      QPointer<QWidget> m_view;
      QTimer m_timer;
      QElapsedTimer m_clock;
  };

  class LinkDriverPlugin : public QGenericPlugin {
      Q_OBJECT
      Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QGenericPluginFactoryInterface" FILE "LinkDriver.json")

    public:
      QObject *create(const QString &, const QString &) override {
        return new LinkDriver;
      }
  };
}

#include "LinkDriver.moc"
