#ifndef PlotToolTesting_h
#define PlotToolTesting_h

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVector>

#include "../tools/ToolWindowTesting.h"
#include "Cube.h"
#include "CubePlotCurve.h"
#include "MdiCubeViewport.h"
#include "PlotWindow.h"
#include "PvlGroup.h"
#include "RubberBandComboBox.h"
#include "RubberBandTool.h"

namespace Tavi {
  namespace Testing {
    /**
     * A viewer window with the rubber band and one plot tool, in which a
     * test opens cubes, draws figures through the active viewport's mouse
     * signals, as the viewport sends them, and reads back the plot windows
     * the tool made.
     */
    template <typename T> class PlotToolTest : public ToolWindowTest {
      protected:
        PlotToolTest() : ToolWindowTest(QSize(800, 600)) {
          band = addRubberBand();
          tool = addTool(new T(window.get()));
          window->show();
        }

        ~PlotToolTest() override {
          for (PlotWindow *w : windows()) delete w;
        }

        //! Adds a group (such as Mapping or BandBin) to a cube's label.
        static void putGroup(const QString &path, const PvlGroup &group) {
          Cube cube;
          cube.open(path, "rw");
          cube.putGroup(group);
          cube.close();
        }

        //! Shows the cube at a scale around a centre, active, with the tool active.
        MdiCubeViewport *show(const QString &path, double scale, double sample, double line) {
          workspace->addCubeViewport(path);
          MdiCubeViewport *vp = workspace->cubeViewportList()->last();
          vp->parentWidget()->resize(300, 260);
          vp->setScale(scale, sample, line);
          QCoreApplication::processEvents();
          activate(vp);
          tool->activate(true);
          return vp;
        }

        void activate(MdiCubeViewport *vp) {
          QWidget *w = vp;
          while (w && !qobject_cast<QMdiSubWindow *>(w)) w = w->parentWidget();
          ASSERT_NE(w, nullptr);
          workspace->mdiArea()->setActiveSubWindow(static_cast<QMdiSubWindow *>(w));
          QCoreApplication::processEvents();
        }

        static QPoint at(MdiCubeViewport *vp, double sample, double line) {
          int x = 0, y = 0;
          vp->cubeToViewport(sample, line, x, y);
          return QPoint(x, y);
        }

        //! A press, a drag and a release: a line or a rectangle between two cube positions.
        static void drag(MdiCubeViewport *vp, QPointF from, QPointF to) {
          emit vp->mouseButtonPress(at(vp, from.x(), from.y()), Qt::LeftButton);
          emit vp->mouseMove(at(vp, to.x(), to.y()), Qt::LeftButton);
          emit vp->mouseButtonRelease(at(vp, to.x(), to.y()), Qt::LeftButton);
        }

        //! Chooses the shape of that name on the tool's page.
        void shape(const QString &name) {
          RubberBandComboBox *shapes = tool->toolBarWidget()->template findChild<RubberBandComboBox *>();
          ASSERT_NE(shapes, nullptr);
          shapes->setCurrentIndex(shapes->findText(name));
        }

        QList<PlotWindow *> windows() {
          return window->findChildren<PlotWindow *>();
        }

        static QVector<QPointF> points(const CubePlotCurve *curve) {
          QVector<QPointF> all;
          for (size_t i = 0; curve && i < curve->dataSize(); i++) all.append(curve->sample(i));
          return all;
        }

        RubberBandTool *band;
        T *tool;
    };
  }
}

#endif
