// Drives the installed footmap through its walk-through from inside its own
// process, as a user would through its window: Qt loads this generic plug-in
// when QT_QPA_GENERIC_PLUGINS names it. It waits until the scene shows
// TAVI_FOOTMAP_IMAGES footprints, prints the names the file list shows, saves
// the project through "Save Project As..." under the name
// TAVI_FOOTMAP_SAVE_AS (when given), answering the save dialog, and closes the
// window, which ends the program. It knows the window only by what Qt shows
// of it (object names, class names, action texts), so it links no Tavi code:
// the program's own libraries are the installed ones. With
// TAVI_FOOTMAP_SCREENSHOT it saves a picture of the window, once its
// footprints are shown, under that name. A window that never
// gets there within two minutes ends the program with status 1, saying what
// it showed.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGenericPlugin>
#include <QGraphicsItem>
#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLineEdit>
#include <QMainWindow>
#include <QTimer>
#include <QTreeWidget>

#include <iostream>

namespace {
  //! The footmap window, once it is shown.
  QMainWindow *footmapWindow() {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
      auto *window = qobject_cast<QMainWindow *>(widget);
      if (window && window->objectName() == "MosaicMainWindow" && window->isVisible()) return window;
    }
    return nullptr;
  }

  //! The most footprints any of the window's scenes shows.
  int footprintCount(QMainWindow *window) {
    int most = 0;
    for (QGraphicsView *view : window->findChildren<QGraphicsView *>()) {
      if (!view->scene()) continue;
      int count = 0;
      for (QGraphicsItem *item : view->scene()->items()) {
        QGraphicsObject *object = item->toGraphicsObject();
        if (object && QByteArray(object->metaObject()->className()) == "Tavi::MosaicSceneItem") count++;
      }
      most = std::max(most, count);
    }
    return most;
  }

  //! The names of the file list's images (its rows without children), in their order.
  QStringList listedNames(QMainWindow *window) {
    QStringList names;
    for (QTreeWidget *tree : window->findChildren<QTreeWidget *>()) {
      for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->childCount() == 0 && (*it)->parent()) names << (*it)->text(0);
      }
    }
    return names;
  }

  class FootmapDriver : public QObject {
      Q_OBJECT

    public:
      FootmapDriver()
          : m_images(qEnvironmentVariableIntValue("TAVI_FOOTMAP_IMAGES")),
            m_saveAs(qEnvironmentVariable("TAVI_FOOTMAP_SAVE_AS")) {
        connect(&m_timer, &QTimer::timeout, this, &FootmapDriver::step);
        m_timer.start(50);
        m_clock.start();
      }

    private:
      //! One look at the window: each pass does what its state allows, or nothing yet.
      void step() {
        QMainWindow *window = footmapWindow();
        if (m_state != Done && m_clock.hasExpired(120000)) {
          std::cout << "Gave up after two minutes: " << (window ? footprintCount(window) : 0)
                    << " footprints shown" << std::endl;
          m_state = Done;
          QApplication::exit(1);
          return;
        }
        if (m_state == WaitingForFootprints) {
          if (!window || footprintCount(window) < m_images) return;
          std::cout << "Footprints = " << footprintCount(window) << "\nListed = "
                    << listedNames(window).join(", ").toStdString() << std::endl;
          const QString screenshot = qEnvironmentVariable("TAVI_FOOTMAP_SCREENSHOT");
          if (!screenshot.isEmpty()) window->grab().save(screenshot);
          if (m_saveAs.isEmpty()) {
            window->close();
            m_state = Done;
            return;
          }
          for (QAction *action : window->findChildren<QAction *>()) {
            if (action->text() == "Save Project As...") {
              m_state = Saving;
              QMetaObject::invokeMethod(action, "trigger", Qt::QueuedConnection);
              return;
            }
          }
          std::cout << "No \"Save Project As...\" action" << std::endl;
          QApplication::exit(1);
        }
        else if (m_state == Saving) {
          auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
          if (!dialog) return;
          // Typed into the name field, as a user types it, and saved.
          auto *name = dialog->findChild<QLineEdit *>("fileNameEdit");
          if (!name) return;
          name->setText(m_saveAs);
          QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
          m_state = Saved;
        }
        else if (m_state == Saved) {
          if (QApplication::activeModalWidget() || !QFileInfo::exists(m_saveAs)) return;
          std::cout << "Saved = " << m_saveAs.toStdString() << std::endl;
          window->close();
          m_state = Done;
        }
      }

      enum State { WaitingForFootprints, Saving, Saved, Done };
      State m_state = WaitingForFootprints;
      const int m_images;
      const QString m_saveAs;
      QTimer m_timer;
      QElapsedTimer m_clock;
  };

  class FootmapDriverPlugin : public QGenericPlugin {
      Q_OBJECT
      Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QGenericPluginFactoryInterface" FILE "FootmapDriver.json")

    public:
      QObject *create(const QString &, const QString &) override {
        return new FootmapDriver;
      }
  };
}

#include "FootmapDriver.moc"
