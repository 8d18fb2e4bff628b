#include "Workspace.h"

#include "Image.h"
#include "ImageList.h"

#include <memory>

#include <QCloseEvent>
#include <QGridLayout>
#include <QLayout>
#include <QMdiArea>
#include <QMessageBox>
#include <QProgressBar>
#include <QVBoxLayout>

#include "Cube.h"
#include "CubeAttributeInput.h"
#include "FileName.h"
#include "IException.h"
#include "MdiCubeViewport.h"
#include "Tool.h"

namespace Tavi {
  Workspace::Workspace(bool selfContained, QWidget *parent)
      : QWidget(parent), m_cubeViewportList(new QVector<MdiCubeViewport *>),
        m_toolList(new ToolList) {
    m_mdiArea = new QMdiArea(this);
    QGridLayout *layout = new QGridLayout(this);
    if (!selfContained) {
      layout->setContentsMargins(0, 0, 0, 0);
      layout->addWidget(m_mdiArea, 0, 0);
    }
    else {
      // The self-contained form's bars and tools are built on top of this one.
      layout->addWidget(m_mdiArea, 0, 0);
    }
    connect(m_mdiArea.data(), &QMdiArea::subWindowActivated, this, &Workspace::activateViewport);
    m_mdiArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);
  }


  Workspace::Workspace(const Workspace &other)
      : QWidget(nullptr), m_cubeViewportList(new QVector<MdiCubeViewport *>(*other.m_cubeViewportList)),
        m_toolList(new ToolList) {
  }


  Workspace::~Workspace() {
    delete m_cubeViewportList;
    delete m_toolList;
  }


  Workspace &Workspace::operator=(const Workspace &other) {
    if (this != &other) {
      *m_cubeViewportList = *other.m_cubeViewportList;
    }
    return *this;
  }


  QVector<MdiCubeViewport *> *Workspace::cubeViewportList() {
    m_cubeViewportList->clear();
    if (!m_mdiArea) return m_cubeViewportList;
    for (QMdiSubWindow *window : m_mdiArea->subWindowList(QMdiArea::CreationOrder)) {
      QWidget *content = window->widget();
      if (!content || !content->layout() || !content->layout()->itemAt(0)) continue;
      if (MdiCubeViewport *viewport =
              qobject_cast<MdiCubeViewport *>(content->layout()->itemAt(0)->widget())) {
        m_cubeViewportList->append(viewport);
      }
    }
    m_guardedViewports.clear();
    for (MdiCubeViewport *viewport : *m_cubeViewportList) {
      m_guardedViewports.append(viewport);
    }
    return m_cubeViewportList;
  }


  QWidget *Workspace::imageToMdiWidget(Image *image) {
    for (const QPointer<MdiCubeViewport> &viewport : m_guardedViewports) {
      if (viewport && viewport->cube() == image->cube()) {
        return viewport->parentWidget();
      }
    }
    return nullptr;
  }


  void Workspace::addImages(ImageList *images) {
    for (Image *image : *images) {
      MdiCubeViewport *viewport = addCubeViewport(image->cube());
      // The image owns the cube the viewport borrows: the sub-window goes first.
      QPointer<QMdiSubWindow> window = qobject_cast<QMdiSubWindow *>(
          viewport->parentWidget() ? viewport->parentWidget()->parentWidget() : nullptr);
      connect(image, &Image::cubeClosing, viewport, [window]() { delete window; });
    }
  }


  bool Workspace::confirmClose() {
    for (MdiCubeViewport *viewport : *cubeViewportList()) {
      if (!viewport->confirmClose()) return false;
    }
    return true;
  }


  void Workspace::addCubeViewport(QString cubeName) {
    // Held here until a viewport takes it, so that no failure on the way leaks it.
    std::unique_ptr<Cube> cube(new Cube);
    const CubeAttributeInput attributes{FileName(cubeName)};
    const std::vector<QString> bands = attributes.bands();
    cube->setVirtualBands(bands);
    cube->open(cubeName, "r");
    try {
      MdiCubeViewport *viewport = addCubeViewport(cube.get());
      // The viewport does not own its cube: the cube goes with it.
      Cube *shown = cube.release();
      connect(viewport, &QObject::destroyed, viewport, [shown]() { delete shown; });
      // The listed bands are the cube's bands 1, 2 and 3 now, in the order listed: red is
      // the first listed band (band numbers of the file would name other bands, or none).
      if (bands.size() == 3) {
        viewport->viewRGB(1, 2, 3);
      }
    }
    catch (IException &e) {
      QMessageBox::critical(parentWidget(), "Error", e.toString(), QMessageBox::Ok);
    }
  }


  MdiCubeViewport *Workspace::addCubeViewport(Cube *cube) {
    try {
      ViewportMdiSubWindow *window = new ViewportMdiSubWindow(cube);
      window->setAttribute(Qt::WA_DeleteOnClose);
      m_mdiArea->addSubWindow(window);
      window->show();
      emit cubeViewportAdded(window->viewport());
      return window->viewport();
    }
    catch (IException &e) {
      throw IException(e, IException::ProgrammerError,
                       tr("Error when attempting to show cube [%1]").arg(cube->fileName()),
                       TAVI_FILEINFO);
    }
  }


  void Workspace::addBrowseView(QString cube) {
    const QList<QMdiSubWindow *> windows = m_mdiArea->subWindowList(QMdiArea::CreationOrder);
    if (!windows.isEmpty()) {
      QMdiSubWindow *last = windows.last();
      m_mdiArea->removeSubWindow(last);
      delete last;
    }
    addCubeViewport(cube);
  }


  void Workspace::activateViewport(QMdiSubWindow *window) {
    if (window) {
      if (ViewportMdiSubWindow *sub = qobject_cast<ViewportMdiSubWindow *>(window)) {
        emit cubeViewportActivated(sub->viewport());
      }
    }
    else if (!m_mdiArea->currentSubWindow()) {
      emit cubeViewportActivated(nullptr);
    }
  }


  ViewportMdiSubWindow::ViewportMdiSubWindow(Cube *cube, QWidget *parent)
      : QMdiSubWindow(parent, Qt::WindowFlags()) {
    QWidget *content = new QWidget;
    QVBoxLayout *layout = new QVBoxLayout(content);
    setWidget(content);
    m_viewport = new MdiCubeViewport(cube, nullptr, content);
    layout->addWidget(m_viewport);
    QProgressBar *progress = new QProgressBar;
    progress->setRange(0, 100);
    progress->setValue(0);
    connect(m_viewport.data(), &CubeViewport::progressChanged, progress, &QProgressBar::setValue);
    layout->addWidget(progress);
    connect(this, &ViewportMdiSubWindow::closeViewport, m_viewport.data(),
            &CubeViewport::viewportClosed);
    setOption(QMdiSubWindow::RubberBandResize);
    setOption(QMdiSubWindow::RubberBandMove);
  }


  MdiCubeViewport *ViewportMdiSubWindow::viewport() const {
    return m_viewport;
  }


  ViewportMdiSubWindow::~ViewportMdiSubWindow() {
    m_viewport = nullptr;
  }


  void ViewportMdiSubWindow::closeEvent(QCloseEvent *event) {
    if (m_viewport && !m_viewport->confirmClose()) {
      event->ignore();
      return;
    }
    event->accept();
    QMdiSubWindow::closeEvent(event);
    emit closeViewport(m_viewport);
  }
}
