/*
 * Draws the cube picture with the tools' overlays on top and passes band, stretch and link changes
 * on. Registered tools are called back directly, to paint and to update, while stretch requests
 * and link changes leave as signals. The link state also shows in the parent widget's icon, so
 * both are changed together in setLinked().
 */
#include "MdiCubeViewport.h"

#include <QIcon>
#include <QPainter>

#include "FileName.h"
#include "Tool.h"

namespace Tavi {
  namespace {
    // Loaded once per process and shared by every viewport (GUI thread only).
    const QIcon &linkIcon(bool linked) {
      // Built at the first call rather than at program start, when no application object exists
      // yet.
      static const QIcon unlinkedIcon(FileName("$base/icons/unlinked.png").expanded());
      static const QIcon linkedIcon(FileName("$base/icons/linked.png").expanded());
      return linked ? linkedIcon : unlinkedIcon;
    }
  }


  MdiCubeViewport::MdiCubeViewport(Cube *cube, CubeDataThread *cdt, QWidget *parent)
      : CubeViewport(cube, cdt, parent), m_linked(false) {
    if (parentWidget()) {
      parentWidget()->setWindowIcon(linkIcon(false));
    }
  }


  MdiCubeViewport::~MdiCubeViewport() {
    m_tools.clear();
  }


  void MdiCubeViewport::registerTool(Tool *tool) {
    m_tools.append(tool);
  }


  void MdiCubeViewport::setLinked(bool linked) {
    // A viewport not nested two widgets deep keeps its former state and emits nothing.
    if (!parentWidget() || !parentWidget()->parentWidget()) return;
    const bool former = m_linked;
    m_linked = linked;
    parentWidget()->setWindowIcon(linkIcon(linked));
    // Emitted on a real change only, so a receiver that sets the same value back starts no loop.
    if (linked != former) emit linkChanging(linked);
  }


  void MdiCubeViewport::viewGray(int band) {
    // The base switches first, so the tools update against the new band.
    CubeViewport::viewGray(band);
    updateTools();
  }


  void MdiCubeViewport::viewRGB(int red, int green, int blue) {
    CubeViewport::viewRGB(red, green, blue);
    updateTools();
  }


  void MdiCubeViewport::paintEvent(QPaintEvent *) {
    QPainter painter(viewport());
    painter.drawPixmap(0, 0, pixmap());
    emit viewportUpdated();
    for (const QPointer<Tool> &tool : m_tools) {
      if (tool) tool->paintViewport(this, &painter);
    }
    painter.end();
  }


  void MdiCubeViewport::restretch(ViewportBuffer *buffer) {
    // Stays -1 for a buffer that is none of the four, and then no request goes out.
    int channel = -1;
    if (buffer == grayBuffer()) channel = 0;
    else if (buffer == redBuffer()) channel = 1;
    else if (buffer == greenBuffer()) channel = 2;
    else if (buffer == blueBuffer()) channel = 3;
    if (channel >= 0) emit requestRestretch(this, channel);
  }


  void MdiCubeViewport::updateTools() {
    for (const QPointer<Tool> &tool : m_tools) {
      if (tool) tool->updateTool();
    }
  }
}
