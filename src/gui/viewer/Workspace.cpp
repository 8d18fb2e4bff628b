/*
 * Shows cubes in sub-windows of one document area and, in the self-contained form, builds the
 * bars, menus and tools around it. A cube given by name is opened here and then follows the common
 * path for cube pointers, which makes the sub-window, shows it and announces its viewport by
 * signal. Sub-windows can vanish at any time, so the viewport list is rebuilt from the area on
 * request, with a guarded copy for later lookups. Closing runs the other way: the workspace or a
 * sub-window first asks the viewport, and a refusal stops it.
 */
#include "Workspace.h"

#include "Image.h"
#include "ImageList.h"

#include <memory>

#include <functional>
#include <map>

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QLayout>
#include <QMdiArea>
#include <QMessageBox>
#include <QProgressBar>
#include <QVBoxLayout>

#include "Cube.h"
#include "CubeAttributeInput.h"
#include "FileName.h"
#include "IException.h"
#include "AdvancedTrackTool.h"
#include "BandTool.h"
#include "BlinkTool.h"
#include "EditTool.h"
#include "FeatureNomenclatureTool.h"
#include "FindTool.h"
#include "HelpTool.h"
#include "HistogramTool.h"
#include "MatchTool.h"
#include "MdiCubeViewport.h"
#include "MeasureTool.h"
#include "PanTool.h"
#include "PteditFileTool.h"
#include "PteditJoins.h"
#include "PteditNavTool.h"
#include "PteditTool.h"
#include "RubberBandTool.h"
#include "ScatterPlotTool.h"
#include "SpatialPlotTool.h"
#include "SpecialPixelTool.h"
#include "SpectralPlotTool.h"
#include "StatisticsTool.h"
#include "StereoTool.h"
#include "StretchTool.h"
#include "SunShadowTool.h"
#include "Tool.h"
#include "ToolPad.h"
#include "TrackTool.h"
#include "WindowTool.h"
#include "ZoomTool.h"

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
      buildSelfContained(layout);
    }
    connect(m_mdiArea.data(), &QMdiArea::subWindowActivated, this, &Workspace::activateViewport);
    m_mdiArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);
  }


  namespace {
    using ToolMaker = std::function<Tool *(QWidget *parent, QStatusBar *statusBar)>;

    //! A row of the viewer's tool set; a row without a maker is a separator.
    struct ToolRow {
      // The one-based place in the full list with the point editor's tools. Only the value 3 is
      // looked at, to place the file tool; otherwise the order of the table decides, so a moved
      // row needs its number changed too.
      int row;
      ToolMaker make;
    };

    template <typename T> ToolMaker made() {
      return [](QWidget *parent, QStatusBar *) -> Tool * { return new T(parent); };
    }

    /**
     * The one table of the viewer's tools, in the order of the tool list,
     * without the point editor's three (rows 2, 26 and 27), which
     * `viewerTools` places around it because they are made together.
     */
    const std::vector<ToolRow> &toolRows() {
      // Built once, at the first call, and shared by later ones. It holds makers, not tools, so
      // each workspace still gets tools of its own.
      static const std::vector<ToolRow> rows = {
          {1, made<RubberBandTool>()},
          {3, ToolMaker()},
          {4, made<BandTool>()},
          {5, made<ZoomTool>()},
          {6, made<PanTool>()},
          {7, made<StretchTool>()},
          {8, made<FindTool>()},
          {9, made<BlinkTool>()},
          {10, made<AdvancedTrackTool>()},
          {11, made<EditTool>()},
          {12, made<WindowTool>()},
          {13, made<MeasureTool>()},
          {14, made<SunShadowTool>()},
          {15, made<FeatureNomenclatureTool>()},
          {16, made<SpecialPixelTool>()},
          {17, made<SpatialPlotTool>()},
          {18, made<SpectralPlotTool>()},
          {19, made<ScatterPlotTool>()},
          {20, made<HistogramTool>()},
          {21, made<StatisticsTool>()},
          {22, made<StereoTool>()},
          {23, made<MatchTool>()},
          {24, made<HelpTool>()},
          {25, [](QWidget *, QStatusBar *statusBar) -> Tool * {
             // The null returned without a status bar is dropped by viewerTools, since a null
             // entry in its list would read as a separator.
             return statusBar ? new TrackTool(statusBar) : nullptr;
           }},
      };
      return rows;
    }
  }


  // With the point editor and a status bar the table's 24 rows become 27 entries: the rubber band
  // tool, the file tool, the null separator, the other tools, then the navigator and the point
  // editor. Without the status bar there are 26, as the track tool falls out.
  QVector<Tool *> Workspace::viewerTools(QWidget *parent, QStatusBar *statusBar,
                                         bool withPointEditor) {
    // The point editor tool is made first, as its file tool and navigator
    // take it, and listed last.
    PteditTool *pteditTool = withPointEditor ? new PteditTool(parent) : nullptr;
    PteditFileTool *fileTool = nullptr;
    QVector<Tool *> tools;
    for (const ToolRow &row : toolRows()) {
      if (pteditTool && row.row == 3) {
        fileTool = new PteditFileTool(pteditTool, parent);
        tools.append(fileTool);
      }
      if (!row.make) {
        tools.append(nullptr);
      }
      else if (Tool *tool = row.make(parent, statusBar)) {
        tools.append(tool);
      }
    }
    if (pteditTool) {
      // Both ask for T; the point editor keeps it.
      for (Tool *tool : tools) {
        // The list already holds null separators here; qobject_cast gives null for those as it
        // does for other tools.
        if (MatchTool *match = qobject_cast<MatchTool *>(tool)) match->dropPadShortcut();
      }
      PteditNavTool *navTool = new PteditNavTool(pteditTool, parent);
      // Joined only when all three exist. The file tool was made in the loop above on meeting row
      // 3, so that row must stay in the table.
      PteditJoins::join(pteditTool, fileTool, navTool);
      tools.append(navTool);
      tools.append(pteditTool);
    }
    return tools;
  }



  // Needs the document area to exist and the layout to be installed on this widget already: the
  // widgets made without a parent here become the workspace's children when the layout takes them.
  void Workspace::buildSelfContained(QGridLayout *layout) {
    QMenuBar *menuBar = new QMenuBar;
    layout->addWidget(menuBar, 0, 0, 1, 2);

    QToolBar *permanent = new QToolBar("Standard Tools");
    permanent->setObjectName("permToolBar");
    permanent->setIconSize(QSize(22, 22));
    QToolBar *active = new QToolBar("Active Tool");
    active->setObjectName("activeToolBar");
    active->setIconSize(QSize(22, 22));
    QHBoxLayout *bars = new QHBoxLayout;
    bars->addWidget(permanent);
    bars->addWidget(active);
    layout->addLayout(bars, 1, 0, 1, 2);

    layout->addWidget(m_mdiArea, 2, 0);
    ToolPad *pad = new ToolPad("Tool Pad", this);
    pad->setObjectName("toolPad");
    pad->setOrientation(Qt::Vertical);
    layout->addWidget(pad, 2, 1);
    QStatusBar *statusBar = new QStatusBar;
    layout->addWidget(statusBar, 3, 0, 1, 2);

    for (Tool *tool : viewerTools(this, statusBar, true)) m_toolList->append(tool);

    // Menus come in the order in which tools first name them.
    std::map<QString, QMenu *> menus;
    Tool *zoom = nullptr;
    for (int i = 0; i < m_toolList->count(); i++) {
      Tool *tool = (*m_toolList)[i];
      if (!tool) {
        permanent->addSeparator();
        continue;
      }
      tool->addTo(this);
      tool->addToPermanent(permanent);
      tool->addToActive(active);
      tool->addTo(pad);
      const QString name = tool->menuName();
      if (!name.isEmpty()) {
        // A new name puts a null pointer in the map; the menu made for it is stored through this
        // reference, so the next tool with the same name finds it and joins that menu.
        QMenu *&menu = menus[name];
        if (!menu) menu = menuBar->addMenu(name);
        tool->addTo(menu);
      }
      if (qobject_cast<ZoomTool *>(tool)) zoom = tool;
    }
    permanent->addSeparator();
    // The table always has a zoom tool, so the loop has found one. It is activated last, when
    // every tool has its place in the bars, pad and menus.
    zoom->activate(true);
  }


  // Copies the pointers to the viewports, not the viewports themselves. The copy has no parent, no
  // document area and an empty tool list, so cubeViewportList() called on it empties the vector.
  Workspace::Workspace(const Workspace &other)
      : QWidget(nullptr), m_cubeViewportList(new QVector<MdiCubeViewport *>(*other.m_cubeViewportList)),
        m_toolList(new ToolList) {
  }


  // Here, where the tool list's class is whole.
  Workspace::~Workspace() = default;


  // Replaces the viewport pointers only; the area, the guarded list and the tools stay this
  // workspace's own.
  Workspace &Workspace::operator=(const Workspace &other) {
    if (this != &other) {
      *m_cubeViewportList = *other.m_cubeViewportList;
    }
    return *this;
  }


  QVector<MdiCubeViewport *> *Workspace::cubeViewportList() {
    // Callers get this same vector every time, still owned by the workspace. A further call clears
    // and refills it, so it must not be made while someone is looping over an earlier result.
    m_cubeViewportList->clear();
    if (!m_mdiArea) return m_cubeViewportList.get();
    for (QMdiSubWindow *window : m_mdiArea->subWindowList(QMdiArea::CreationOrder)) {
      QWidget *content = window->widget();
      // The viewport is expected as the first item of the content's layout, where
      // ViewportMdiSubWindow puts it, ahead of the progress bar. Sub-windows built differently are
      // passed over.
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
    return m_cubeViewportList.get();
  }


  QWidget *Workspace::imageToMdiWidget(Image *image) {
    // A viewport added since the last cubeViewportList() call is not in this list yet, so its
    // image gives null until the list is rebuilt.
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
      // The guarded pointer reads as null if the sub-window was closed earlier, and deleting null
      // does nothing. With the viewport as context, the connection also ends when the viewport
      // does.
      connect(image, &Image::cubeClosing, viewport, [window]() { delete window; });
    }
  }


  bool Workspace::confirmClose() {
    // Only asks and closes nothing. The first refusal ends the loop, so viewports after it are not
    // asked; with no viewports the answer is yes.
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
    // Outside the try block: a cube that cannot be opened raises to the caller, while an
    // IException in showing it ends in the message box below.
    cube->open(cubeName, "r");
    try {
      MdiCubeViewport *viewport = addCubeViewport(cube.get());
      // The viewport does not own its cube: the cube goes with it.
      Cube *shown = cube.release();
      // QObject emits destroyed() from its own destructor, after those of the derived classes have
      // run, so the cube outlives all of the viewport's teardown code that may still use it.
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
      // Emitted after the sub-window has joined the area and been shown, so receivers can already
      // find the viewport through cubeViewportList().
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
    // Creation order makes the last entry the newest sub-window, whichever is active; older ones
    // stay. Removing it from the area does not delete it, hence the explicit delete.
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
    // Handed to the sub-window before the viewport is made, so that the content widget is freed
    // with it if the viewport's constructor raises.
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
    // An ignored event keeps the sub-window open and skips the signal below.
    if (m_viewport && !m_viewport->confirmClose()) {
      event->ignore();
      return;
    }
    event->accept();
    QMdiSubWindow::closeEvent(event);
    // The viewport is still alive here: delete-on-close takes effect only after the close event
    // has been handled.
    emit closeViewport(m_viewport);
  }
}
