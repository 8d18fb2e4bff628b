#ifndef MatchToolTesting_h
#define MatchToolTesting_h

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "ControlMeasure.h"
#include "EventLoopWait.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "MatchTool.h"
#include "MdiCubeViewport.h"
#include "MeasuringCubes.h"
#include "TemporaryFolder.h"
#include "ToolPad.h"
#include "ViewportBuffer.h"
#include "ViewportMainWindow.h"
#include "Workspace.h"

namespace Tavi {
  namespace Testing {
    /**
     * A viewer window with the match tool, active, over three 100 x 100
     * cubes: a.cub and b.cub share the serial number TESTSAT/FRAMER/<A>, so
     * the tool knows them by their file names; c.cub has TESTSAT/FRAMER/<C>.
     * The tool's network starts empty.
     */
    class MatchToolWindow : public ::testing::Test {
      protected:
        static void SetUpTestSuite() {
          installMeasuringPlugins();
        }

        MatchToolWindow() : window(new ViewportMainWindow("viewer")) {
          tool = new MatchTool(window.get());
          list.append(tool);
          tool->addTo(window.get());
          window->resize(900, 700);
          const char *starts[] = {StartA, StartA, StartC};
          const char *names[] = {"a.cub", "b.cub", "c.cub"};
          for (int i = 0; i < 3; i++) {
            files << serialCube(writeCube(folder.filePath(names[i]), 100, 100,
                                          [i](int s, int l) { return s + 2.0 * l + 50.0 * i; }),
                                starts[i]);
          }
        }

        ~MatchToolWindow() override {
          // Closing a viewport under a read of its data thread is not this tool's to test.
          EXPECT_TRUE(settleUntil([this] { return loaded(); }));
          window.reset();
        }

        /**
         * Opens the cubes (all three unless told) in the shown window, each
         * whole at scale 1, and makes the tool the active one.
         */
        void display(int count = 3) {
          window->show();
          for (int i = 0; i < count; i++) window->workspace()->addCubeViewport(files[i]);
          for (MdiCubeViewport *vp : *window->workspace()->cubeViewportList()) {
            vp->parentWidget()->parentWidget()->resize(260, 240);
          }
          QCoreApplication::processEvents();
          for (MdiCubeViewport *vp : *window->workspace()->cubeViewportList()) {
            vp->setScale(1.0, 50.0, 50.0);
          }
          tool->activate(true);
        }

        //! Whether every viewport has its lines.
        bool loaded() const {
          if (!window || !window->workspace()->cubeViewportList()) return true;
          for (MdiCubeViewport *vp : *window->workspace()->cubeViewportList()) {
            for (ViewportBuffer *buffer :
                 {vp->grayBuffer(), vp->redBuffer(), vp->greenBuffer(), vp->blueBuffer()}) {
              if (buffer && buffer->working()) return false;
            }
          }
          return true;
        }

        MdiCubeViewport *viewport(int index) const {
          return window->workspace()->cubeViewportList()->at(index);
        }

        //! A release of that button at the viewport's pixel of a cube position.
        void release(int index, double sample, double line, int button) {
          MdiCubeViewport *vp = viewport(index);
          tool->setCubeViewport(vp);
          int x = 0, y = 0;
          vp->cubeToViewport(sample, line, x, y);
          emit vp->mouseButtonRelease(QPoint(x, y), Qt::MouseButton(button));
          // A new point's dialog is not modal: it is shown, and passed over by
          // the answerer, before answers for later boxes are queued.
          if (button == Qt::RightButton) QCoreApplication::processEvents();
        }

        static QString serialA() {
          return "a.cub";
        }
        static QString serialB() {
          return "b.cub";
        }
        static QString serialC() {
          return QString("TESTSAT/FRAMER/") + StartC;
        }

        //! Adds a point of measures on the cubes of those serial numbers at (sample, line).
        ControlPoint *addPoint(const QString &id, const QStringList &serials, double sample = 50,
                               double line = 50) {
          QList<ControlMeasure *> measures;
          for (int i = 0; i < serials.size(); i++) {
            measures << newMeasure(serials[i], sample + i, line + i);
          }
          ControlPoint *point = newPoint(id, ControlPoint::Free, measures);
          tool->controlNet()->AddPoint(point);
          return point;
        }

        //! The tool window's widget of that class whose text or tool tip is key.
        template <typename W> W *widget(const QString &key, int index = 0) const {
          int seen = 0;
          for (W *w : tool->toolWindow()->findChildren<W *>()) {
            if (w->toolTip() != key && w->property("text").toString() != key) continue;
            if (seen++ == index) return w;
          }
          return nullptr;
        }

        QLabel *labelStarting(const QString &start) const {
          for (QLabel *label : tool->toolWindow()->findChildren<QLabel *>()) {
            if (label->text().startsWith(start)) return label;
          }
          return nullptr;
        }

        QComboBox *combo(bool left) const {
          return widget<QComboBox>(left ? "Choose left control measure"
                                        : "Choose right control measure. <strong>Shorcuts: "
                                          "PageUp/PageDown</strong>");
        }

        static QStringList entries(QComboBox *box) {
          QStringList texts;
          for (int i = 0; i < box->count(); i++) texts << box->itemText(i);
          return texts;
        }

        bool savePointIsRed() const {
          return widget<QPushButton>("Save Point")->palette().color(QPalette::ButtonText) ==
                 QColor(Qt::red);
        }

        static constexpr const char *StartA = "2000-01-01T00:00:00.000";
        static constexpr const char *StartC = "2000-01-01T00:00:10.000";

        TemporaryFolder folder;
        QStringList files;
        std::unique_ptr<ViewportMainWindow> window;
        MatchTool *tool;
        ToolList list;
    };
  }
}

#endif
