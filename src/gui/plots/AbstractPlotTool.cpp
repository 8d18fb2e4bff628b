/*
 * Lists a plot tool's windows in a combo box and passes viewport painting and updates on to them.
 * addWindow() gets a window from the concrete tool, inserts it before the "New Window..." entry
 * and selects it; the index change runs selectedWindowChanged(), which shows the window and makes
 * the tool let go of its curves. A window's destruction comes back through removeWindow(), which
 * drops its entry. The combo box index is therefore more than display state: changing it has these
 * effects unless m_renumbering is set.
 */
#include "AbstractPlotTool.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QStackedWidget>
#include <QVariant>
#include <QWidget>

#include "CubePlotCurve.h"
#include "Cube.h"
#include "MdiCubeViewport.h"
#include "PlotWindow.h"
#include "RubberBandTool.h"
#include "Workspace.h"

namespace Tavi {
  AbstractPlotTool::AbstractPlotTool(QWidget *parent)
      : Tool(parent), m_renumbering(false), m_tearingDown(false) {
    m_selectWindowCombo = new QComboBox;
    m_selectWindowCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_selectWindowCombo->setToolTip("Select which plot window to place plot curves.");
    m_selectWindowCombo->setWhatsThis(
        "<b>Function:</b> This will allow the selection of a window to place new plot "
        "curves into.  Current curves in this window will be replaced by new plot "
        "curves.  You cannot paste plot curves into this window.");
    // The first item added to an empty combo box becomes current. Adding and deselecting it before
    // the connection below keeps construction from reaching the pure virtuals createWindow() and
    // detachCurves().
    m_selectWindowCombo->addItem("New Window...");
    m_selectWindowCombo->setCurrentIndex(-1);
    connect(m_selectWindowCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &AbstractPlotTool::selectedWindowChanged);
  }


  AbstractPlotTool::~AbstractPlotTool() {
    if (!m_selectWindowCombo) return;
    // No window may be made or shown, and no pure virtual reached, while the
    // windows go: each deletion below sets the chooser's index.
    disconnect(m_selectWindowCombo, nullptr, this, nullptr);
    // The workspace may be part way through its own destruction (the tool is
    // its child), so its viewport list must not be read again.
    m_tearingDown = true;
    // Each deletion removes the window's item through removeWindow(), so the chooser and its count
    // are read again on every pass. Counting down keeps the lower indexes valid: after the window
    // at 1 goes, the one at 0 is still at 0.
    for (int i = m_selectWindowCombo->count() - 1; i >= 0; i--) {
      if (!m_selectWindowCombo) break;
      if (i >= m_selectWindowCombo->count()) continue;
      delete windowOf(m_selectWindowCombo->itemData(i));
    }
    // Without a page the chooser never found a parent.
    if (m_selectWindowCombo && !m_selectWindowCombo->parent()) delete m_selectWindowCombo;
  }


  PlotWindow *AbstractPlotTool::windowOf(const QVariant &data) {
    if (!data.isValid()) return nullptr;
    // The integer was made from the QObject address, so it must become a QObject pointer again
    // before the cast down; a PlotWindow pointer to the same object may differ in value.
    return static_cast<PlotWindow *>(reinterpret_cast<QObject *>(data.value<quintptr>()));
  }


  // Only addresses are compared and nothing is dereferenced, so the search also works for the
  // object destroyed() reports, of which just the QObject part is left.
  int AbstractPlotTool::indexOf(const QObject *window) const {
    if (!m_selectWindowCombo || !window) return -1;
    const quintptr address = reinterpret_cast<quintptr>(window);
    for (int i = 0; i < m_selectWindowCombo->count(); i++) {
      const QVariant data = m_selectWindowCombo->itemData(i);
      if (data.isValid() && data.value<quintptr>() == address) return i;
    }
    return -1;
  }


  QComboBox *AbstractPlotTool::windowChooser() const {
    return m_selectWindowCombo;
  }


  QWidget *AbstractPlotTool::createToolBarWidget(QStackedWidget *parent) {
    QWidget *page = new QWidget(parent);
    QHBoxLayout *layout = new QHBoxLayout(page);
    layout->setMargin(0);
    layout->addWidget(new QLabel("Plot Into:"));
    layout->addWidget(m_selectWindowCombo);
    layout->addStretch(1);
    return page;
  }


  RubberBandTool *AbstractPlotTool::rubberBand() const {
    return qobject_cast<RubberBandTool *>(rubberBandTool());
  }


  RubberBandTool *AbstractPlotTool::validFigure() const {
    RubberBandTool *band = rubberBand();
    return band && band->isValid() ? band : nullptr;
  }


  QWidget *AbstractPlotTool::parentWidget() const {
    return qobject_cast<QWidget *>(parent());
  }


  PlotWindow *AbstractPlotTool::windowForXUnits(PlotCurve::Units xUnits) {
    PlotWindow *window = selectedWindow(true);
    if (window && window->xAxisUnits() != xUnits) window = addWindow();
    return window;
  }


  void AbstractPlotTool::keepOrMakeCurve(ViewportCurves &curves, MdiCubeViewport *viewport,
                                         PlotWindow *window, const QString &name,
                                         const QPen &pen, PlotCurve::Units xUnits) {
    // An unknown viewport and a curve deleted meanwhile both give null here, and both lead to a
    // new curve. A curve with other x units is merely replaced in the map; nothing here takes it
    // out of its window.
    const QPointer<CubePlotCurve> curve = curves.value(viewport);
    if (curve && curve->xUnits() == xUnits) return;
    CubePlotCurve *made = createCurve(name, pen, xUnits, PlotCurve::PixelValue);
    curves[viewport] = made;
    window->add(made);
  }


  void AbstractPlotTool::reportInvalidFigure() {
    QMessageBox::information(nullptr, "Error", "The selected Area contains no valid pixels",
                             QMessageBox::Ok);
  }


  void AbstractPlotTool::offerUnits(QComboBox *chooser, const QList<UnitsEntry> &entries) {
    // An empty chooser has no current data, so remembered becomes 0. If no new entry has the
    // remembered value, the first entry stays current, as Qt selects it when it is added to the
    // cleared box.
    const int remembered = chooser->currentData().toInt();
    chooser->clear();
    for (const UnitsEntry &entry : entries) chooser->addItem(entry.first, int(entry.second));
    const int index = chooser->findData(remembered);
    if (index >= 0) chooser->setCurrentIndex(index);
    // A chooser that no page holds yet would show as a window of its own.
    if (chooser->parentWidget()) chooser->setVisible(chooser->count() > 1);
  }


  PlotCurve::Units AbstractPlotTool::unitsChosenIn(const QComboBox *chooser,
                                                   PlotCurve::Units firstUnits) {
    if (!chooser || chooser->currentIndex() < 0) return firstUnits;
    return PlotCurve::Units(chooser->currentData().toInt());
  }


  CubePlotCurve *AbstractPlotTool::createCurve(QString name, QPen pen, PlotCurve::Units xUnits,
                                               PlotCurve::Units yUnits) {
    CubePlotCurve *curve = new CubePlotCurve(xUnits, yUnits);
    curve->setTitle(name);
    curve->setPen(pen);
    curve->setColor(pen.color());
    return curve;
  }


  PlotWindow *AbstractPlotTool::addWindow() {
    PlotWindow *window = createWindow();
    // deleteLater waits for the event loop, so the window is not deleted inside the signal it is
    // emitting.
    connect(window, &PlotWindow::closed, window, &QObject::deleteLater);

    const QString title = window->windowTitle();
    QString candidate = title;
    // The first free title is taken: with "Plot" and "Plot 2" listed, n = 2 yields a title in use
    // and n = 3 yields "Plot 3". Numbers of closed windows are used again.
    for (int n = 2; m_selectWindowCombo->findText(candidate, Qt::MatchExactly) != -1; n++) {
      candidate = title + " " + QString::number(n);
    }
    window->setWindowTitle(candidate);

    // Were "New Window..." still current, the insertion would shift its index, signal a change and
    // so ask for yet another window. The change to -1 only detaches the curves.
    m_selectWindowCombo->setCurrentIndex(-1);
    const int index = m_selectWindowCombo->count() - 1;
    const quintptr address = reinterpret_cast<quintptr>(static_cast<QObject *>(window));
    m_selectWindowCombo->insertItem(index, candidate, QVariant::fromValue(address));
    m_selectWindowCombo->setCurrentIndex(index);

    connect(window, &QObject::destroyed, this, &AbstractPlotTool::removeWindow);
    connect(window, &PlotWindow::plotChanged, this,
            QOverload<>::of(&AbstractPlotTool::repaintViewports));
    return window;
  }


  PlotWindow *AbstractPlotTool::selectedWindow(bool createIfNeeded) {
    PlotWindow *window = nullptr;
    const int index = m_selectWindowCombo ? m_selectWindowCombo->currentIndex() : -1;
    if (index != -1) window = windowOf(m_selectWindowCombo->itemData(index));
    // The "New Window..." entry holds no window, so it counts as no choice. Without a chooser the
    // result is null even with createIfNeeded, as a new window could not be listed.
    if (!window && createIfNeeded && m_selectWindowCombo) window = addWindow();
    return window;
  }


  QList<PlotWindow *> AbstractPlotTool::plotWindows() {
    QList<PlotWindow *> windows;
    if (!m_selectWindowCombo) return windows;
    for (int i = 0; i < m_selectWindowCombo->count(); i++) {
      if (PlotWindow *window = windowOf(m_selectWindowCombo->itemData(i))) windows.append(window);
    }
    return windows;
  }


  QList<MdiCubeViewport *> AbstractPlotTool::viewportsToPlot() {
    QList<MdiCubeViewport *> viewports;
    MdiCubeViewport *active = cubeViewport();
    if (!active) return viewports;
    if (!active->isLinked() || !workspace()) {
      viewports.append(active);
      return viewports;
    }
    for (MdiCubeViewport *viewport : *cubeViewportList()) {
      if (viewport && viewport->isLinked()) viewports.append(viewport);
    }
    return viewports;
  }


  void AbstractPlotTool::showPlotWindow() {
    selectedWindow(true)->showWindow();
  }


  void AbstractPlotTool::repaintViewports() {
    if (!workspace()) return;
    for (MdiCubeViewport *viewport : *cubeViewportList()) {
      if (viewport) viewport->viewport()->repaint();
    }
  }


  void AbstractPlotTool::repaintViewports(CubePlotCurve *curve) {
    if (!workspace() || !curve) return;
    // Sources are matched by file name, so several viewports on the same cube are all repainted.
    const QStringList sources = curve->sourceCube();
    for (MdiCubeViewport *viewport : *cubeViewportList()) {
      if (viewport && viewport->cube() && sources.contains(viewport->cube()->fileName()))
        viewport->viewport()->repaint();
    }
  }


  void AbstractPlotTool::removeWindow(QObject *window) {
    const int index = indexOf(window);
    if (index == -1) return;
    // Must come before m_renumbering is set: the change to -1 is what lets selectedWindowChanged()
    // detach the curves of the window that is going.
    if (m_selectWindowCombo->currentIndex() == index) m_selectWindowCombo->setCurrentIndex(-1);
    // Removing an item before the chosen one only renumbers the chosen one;
    // the user chose nothing, so its curves stay the tool's.
    m_renumbering = true;
    // The index is looked up afresh because the change to -1 above may have run the concrete
    // tool's code.
    m_selectWindowCombo->removeItem(indexOf(window));
    m_renumbering = false;
    if (!m_tearingDown) repaintViewports();
  }


  void AbstractPlotTool::selectedWindowChanged() {
    if (m_renumbering) return;
    const int index = m_selectWindowCombo->currentIndex();
    if (index != -1) {
      // addWindow() sets the index itself, so this slot runs again, nested, and shows the new
      // window there.
      if (PlotWindow *window = windowOf(m_selectWindowCombo->itemData(index)))
        window->showWindow();
      else
        addWindow();
    }
    // Reached with index -1 too, so the curves are also let go when no window is chosen any more.
    detachCurves();
  }


  void AbstractPlotTool::paintViewport(MdiCubeViewport *viewport, QPainter *painter) {
    for (PlotWindow *window : plotWindows()) window->paint(viewport, painter);
  }


  void AbstractPlotTool::updateTool() {
    MdiCubeViewport *active = cubeViewport();
    for (PlotWindow *window : plotWindows()) window->update(active);
  }
}
