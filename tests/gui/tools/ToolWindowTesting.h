#ifndef ToolWindowTesting_h
#define ToolWindowTesting_h

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QCoreApplication>
#include <QSize>
#include <QToolBar>
#include <QWidget>

#include "EventLoopWait.h"
#include "MdiCubeViewport.h"
#include "RubberBandTool.h"
#include "TemporaryFolder.h"
#include "Tool.h"
#include "ToolPad.h"
#include "ViewportBuffer.h"
#include "Workspace.h"

namespace Tavi {
  namespace Testing {
    /**
     * A window as a viewer builds one for its tools: a workspace, the active
     * tool bar above it and a tool pad, with one tool list. Tools join it as
     * a viewer adds them; the rubber band joins first when a tool needs it.
     */
    class ToolWindowTest : public ::testing::Test {
      protected:
        explicit ToolWindowTest(QSize size)
            : window(new QWidget), workspace(new Workspace(false, window.get())),
              active(new QToolBar("active", window.get())),
              pad(new ToolPad("Tool Pad", window.get())) {
          window->resize(size);
          active->setGeometry(0, 0, size.width(), 40);
          pad->setGeometry(0, size.height(), 40, 40);
          workspace->setGeometry(0, 50, size.width(), size.height() - 50);
        }

        RubberBandTool *addRubberBand() {
          RubberBandTool *band = new RubberBandTool(workspace);
          list.append(band);
          band->addTo(workspace);
          return band;
        }

        template <typename T> T *addTool(T *tool) {
          list.append(tool);
          tool->addTo(workspace);
          tool->addToActive(active);
          tool->addTo(pad);
          return tool;
        }

        //! Whether every band buffer the viewport shows has its lines.
        static bool loaded(MdiCubeViewport *vp) {
          for (ViewportBuffer *buffer :
               {vp->grayBuffer(), vp->redBuffer(), vp->greenBuffer(), vp->blueBuffer()}) {
            if (buffer && buffer->working()) return false;
          }
          return true;
        }

        //! Runs the event loop until the condition holds, or false after the time in milliseconds.
        static bool settle(const std::function<bool()> &condition, int timeout = 20000) {
          return settleUntil(condition, timeout);
        }

        //! The widget of the page with that tool tip.
        template <typename W> static W *find(QWidget *page, const QString &tip) {
          for (W *widget : page->findChildren<W *>()) {
            if (widget->toolTip() == tip) return widget;
          }
          ADD_FAILURE() << "no widget " << tip.toStdString();
          return nullptr;
        }

        TemporaryFolder folder;
        std::unique_ptr<QWidget> window;
        Workspace *workspace;
        QToolBar *active;
        ToolPad *pad;
        ToolList list;
    };
  }
}

#endif
