#ifndef StereoToolTesting_h
#define StereoToolTesting_h

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>

#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "ControlPointEdit.h"
#include "GuiServiceRecorder.h"
#include "SerialNumberList.h"
#include "SurfacePoint.h"
#include "Cube.h"
#include "FileName.h"
#include "MeasuringCubes.h"
#include "MeasuringTesting.h"
#include "ModalAnswerer.h"
#include "StereoPair.h"
#include "StereoTool.h"
#include "ToolWindowTesting.h"
#include "UniversalGroundMap.h"

namespace Tavi {
  namespace Testing {
    /**
     * A viewer window with the rubber band and the stereo tool, in which a
     * test opens the cubes of a stereo pair (each whole at scale 3 in its own
     * sub-window, side by side, linked unless told), clicks and drags on
     * them through the viewports' mouse signals and answers the boxes. The
     * camera warning is switched off in the settings unless a test wants it.
     */
    class StereoToolWindow : public ToolWindowTest {
      protected:
        static void SetUpTestSuite() {
          installMeasuringPlugins();
        }

        StereoToolWindow() : ToolWindowTest(QSize(1100, 760)), pair(folder.path()) {
          setShowWarning(false);
          band = addRubberBand();
          tool = addTool(new StereoTool(window.get()));
          window->show();
        }

        ~StereoToolWindow() override {
          EXPECT_TRUE(settle([this] { return allLoaded(); }));
        }

        static QString settingsFile() {
          return FileName("$HOME/.Tavi/cubescope/Stereo Tool.config").expanded();
        }

        static void setShowWarning(bool on) {
          QSettings settings(settingsFile(), QSettings::NativeFormat);
          settings.setValue("showWarning", on);
        }

        bool allLoaded() const {
          for (MdiCubeViewport *vp : *workspace->cubeViewportList()) {
            if (!loaded(vp)) return false;
          }
          return true;
        }

        MdiCubeViewport *open(const QString &path, bool linked = true) {
          workspace->addCubeViewport(path);
          MdiCubeViewport *vp = workspace->cubeViewportList()->last();
          QWidget *sub = vp->parentWidget()->parentWidget();
          sub->resize(300, 300);
          sub->move(310 * (workspace->cubeViewportList()->size() - 1), 0);
          QCoreApplication::processEvents();
          vp->setScale(3.0, 32.5, 32.5);
          vp->setLinked(linked);
          return vp;
        }

        //! Closes every viewport and waits until they are gone.
        void closeAll() {
          QList<QPointer<MdiCubeViewport>> open;
          for (MdiCubeViewport *vp : *workspace->cubeViewportList()) open << vp;
          for (MdiCubeViewport *vp : open) {
            QWidget *sub = vp->parentWidget()->parentWidget();
            sub->setAttribute(Qt::WA_DeleteOnClose);
            sub->close();
          }
          QCoreApplication::processEvents();
          QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
          ASSERT_TRUE(settle([&open] {
            for (const QPointer<MdiCubeViewport> &vp : open) {
              if (vp) return false;
            }
            return true;
          }));
        }

        //! Opens the pair (over the elevation model if one is given) and makes the tool active.
        void openPair(const QString &dem = QString(), const QString &tag = QString()) {
          leftPath = pair.image("left" + tag + ".cub", 0.0, dem, &leftSerial);
          rightPath = pair.image("right" + tag + ".cub", StereoPair::Offset, dem, &rightSerial);
          open(leftPath);
          open(rightPath);
          tool->activate(true);
          ASSERT_TRUE(settle([this] { return allLoaded(); }));
        }

        MdiCubeViewport *viewport(int index) const {
          return workspace->cubeViewportList()->at(index);
        }

        void activate(MdiCubeViewport *vp) {
          QWidget *w = vp;
          while (w && !qobject_cast<QMdiSubWindow *>(w)) w = w->parentWidget();
          workspace->mdiArea()->setActiveSubWindow(static_cast<QMdiSubWindow *>(w));
          QCoreApplication::processEvents();
        }

        static QPoint at(MdiCubeViewport *vp, double sample, double line) {
          int x = 0, y = 0;
          vp->cubeToViewport(sample, line, x, y);
          return QPoint(x, y);
        }

        //! A press and release of that button at a cube position of a viewport.
        void click(int index, double sample, double line, Qt::MouseButton button) {
          drag(index, QPointF(sample, line), QPointF(sample, line), button);
        }

        //! A press, a move and a release of that button: a line between two cube positions.
        void drag(int index, QPointF from, QPointF to, Qt::MouseButton button) {
          MdiCubeViewport *vp = viewport(index);
          activate(vp);
          emit vp->mouseButtonPress(at(vp, from.x(), from.y()), button);
          if (from != to) emit vp->mouseMove(at(vp, to.x(), to.y()), button);
          emit vp->mouseButtonRelease(at(vp, to.x(), to.y()), button);
        }

        //! Types the id into the point id prompt before OK is pressed.
        static ModalAnswerer::Preparation typed(const QString &id) {
          return [id](QDialog *dialog) {
            if (QInputDialog *prompt = qobject_cast<QInputDialog *>(dialog)) {
              prompt->setTextValue(id);
            }
          };
        }

        //! Sets the pair up with a left click on the empty network, whose box is answered.
        void setUpPair() {
          ModalAnswerer answers;
          answers.answer("OK");
          click(0, 32, 32, Qt::LeftButton);
          ASSERT_EQ(answers.seen().size(), 1u);
          ASSERT_EQ(answers.seen()[0].title, "Warning");
        }

        //! The ground under a position of the left (0) or right (1) cube.
        void groundOf(int side, double sample, double line, double &lat, double &lon) {
          Cube cube;
          cube.open(side == 0 ? leftPath : rightPath, "r");
          UniversalGroundMap map(cube);
          ASSERT_TRUE(map.SetImage(sample, line));
          lat = map.UniversalLatitude();
          lon = map.UniversalLongitude();
        }

        //! The position of a ground point on the left (0) or right (1) cube.
        void imageOf(int side, double lat, double lon, double &sample, double &line) {
          Cube cube;
          cube.open(side == 0 ? leftPath : rightPath, "r");
          UniversalGroundMap map(cube);
          ASSERT_TRUE(map.SetUniversalGround(lat, lon));
          sample = map.Sample();
          line = map.Line();
        }

        //! Creates a point at a left cube position through a right click, named id.
        ControlPoint *rightClickPoint(const QString &id, double sample, double line) {
          ModalAnswerer answers;
          answers.answer("OK", typed(id));
          click(0, sample, line, Qt::RightButton);
          EXPECT_EQ(answers.pending(), 0);
          return tool->controlNet() && tool->controlNet()->ContainsPoint(id)
                     ? tool->controlNet()->GetPoint(id)
                     : nullptr;
        }

        //! The tool window's label whose text starts so.
        QLabel *labelStarting(const QString &start) const {
          for (QLabel *label : tool->toolWindow()->findChildren<QLabel *>()) {
            if (label->text().startsWith(start)) return label;
          }
          return nullptr;
        }

        QComboBox *radiusBox() const {
          return find<QComboBox>(tool->toolBarWidget(), "Source for local radius");
        }

        QLineEdit *radiusEdit() const {
          for (QLineEdit *edit : tool->toolBarWidget()->findChildren<QLineEdit *>()) {
            if (edit->toolTip().startsWith("Custom local radius")) return edit;
          }
          return nullptr;
        }

        //! Chooses a radius source as the user does.
        void chooseRadius(const QString &text) {
          QComboBox *box = radiusBox();
          box->setCurrentIndex(box->findText(text));
          emit box->activated(box->currentIndex());
        }

        StereoPair pair;
        RubberBandTool *band;
        StereoTool *tool;
        QString leftPath, rightPath, leftSerial, rightSerial;
    };
  }
}

#endif
