/*
 * Shows curves of matching units in a Qwt plot with menus, zoom, printing and a table of values.
 * Curves come in through add, by paste, drop or a direct call, and leave by being deleted, which
 * calls resetScale through their destroyed signal. Changes to the data go through replot, which
 * resets the scales and emits plotChanged; that signal schedules a queued fillTable, one for a
 * whole burst of changes. The texts of the show and hide actions double as the window's state. The
 * labels and range dialogs leave their fields in members, which the slots for their accepted
 * signals read.
 */
#include "PlotWindow.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontMetrics>
#include <QResizeEvent>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <qwt_legend.h>
#include <qwt_legend_label.h>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_spectrogram.h>
#include <qwt_plot_zoomer.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_engine.h>
#include <qwt_scale_widget.h>
#include <qwt_series_data.h>
#include <qwt_transform.h>

#include "CubePlotCurve.h"
#include "CubePlotCurveConfigureDialog.h"
#include "FileName.h"
#include "FrontWindow.h"
#include "GuiServices.h"
#include "IException.h"
#include "IString.h"
#include "MdiCubeViewport.h"
#include "PlotPrinting.h"
#include "PlotWindowBestFitDialog.h"
#include "SpecialPixel.h"
#include "TableMainWindow.h"

namespace Tavi {
  namespace {
    /**
     * The legend of a plot window: every entry it makes for a cube plot
     * curve becomes that curve's handle, also when it makes them anew.
     */
    class CurveLegend : public QwtLegend {
      public:
        explicit CurveLegend(QwtPlot *plot) : QwtLegend(), m_plot(plot) {}

        // The base class must run first: it makes the label widget that legendWidget then finds.
        // Items that are no cube plot curves fail the cast and keep a plain label.
        void updateLegend(const QVariant &itemInfo, const QList<QwtLegendData> &data) override {
          QwtLegend::updateLegend(itemInfo, data);
          CubePlotCurve *curve = dynamic_cast<CubePlotCurve *>(m_plot->infoToItem(itemInfo));
          if (curve) curve->setLegendItem(legendWidget(itemInfo));
        }

      private:
        QwtPlot *m_plot;
    };

    QString axisTitle(PlotCurve::Units units) {
      switch (units) {
        case PlotCurve::Band: return "Band";
        case PlotCurve::PixelValue: return "Pixel Value";
        case PlotCurve::Elevation: return "Elevation";
        case PlotCurve::Percentage: return "Percentage";
        case PlotCurve::PixelNumber: return "Pixel Number";
        case PlotCurve::Meters: return "Meters";
        case PlotCurve::Kilometers: return "Kilometers";
        case PlotCurve::Wavelength: return "Wavelength";
        default: return QString();
      }
    }

    QIcon fileIcon(const QString &name) {
      return QIcon(QPixmap(FileName("$base/icons/" + name).expanded()));
    }

    QPen gridPen(const QColor &color) {
      return QPen(QBrush(color), 1.0, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin);
    }

    //! The heading the table window shows as one column: it splits headings at ":".
    QString oneColumn(QString heading) {
      // Works on the by-value copy, so the curve keeps its title: "Band: 3" is shown as "Band- 3".
      // A heading split in two would shift the columns that fillTable counts on.
      return heading.replace(':', '-');
    }

    //! "&Ok" and "&Cancel" at the foot of the labels and range dialogs.
    QHBoxLayout *okCancel(QDialog *dialog) {
      QHBoxLayout *buttons = new QHBoxLayout();
      buttons->addStretch();
      QPushButton *ok = PlotPrinting::addButton(buttons, "dialog-ok", "&Ok");
      ok->setShortcut(Qt::Key_Enter);
      QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
      QObject::connect(PlotPrinting::addButton(buttons, "dialog-cancel", "&Cancel"),
                       &QPushButton::clicked, dialog, &QDialog::reject);
      return buttons;
    }
  }


  PlotWindow::PlotWindow(QString title, PlotCurve::Units xUnits, PlotCurve::Units yUnits,
                         QWidget *parent, MenuOptions options)
      : MainWindow(title, parent), m_parent(nullptr), m_zoomer(nullptr), m_grid(nullptr),
        m_autoScaleCheckBox(nullptr), m_xLogCheckBox(nullptr), m_yLogCheckBox(nullptr),
        m_xMinEdit(nullptr), m_xMaxEdit(nullptr), m_yMinEdit(nullptr), m_yMaxEdit(nullptr),
        m_xAxisText(nullptr), m_yAxisText(nullptr), m_plotTitleText(nullptr),
        m_menubar(nullptr), m_pasteAct(nullptr), m_xAxisUnits(xUnits), m_yAxisUnits(yUnits),
        m_allowUserToAddCurves(true), m_autoscaleAxes(true), m_plot(nullptr),
        m_legend(nullptr), m_toolBar(nullptr), m_scheduledFillTable(false) {
    setObjectName("Plot Window: " + title);
    m_parent = parent;
    if (!parent) {
      throw IException(IException::ProgrammerError,
                       "PlotWindow cannot be instantiated with a NULL parent", TAVI_FILEINFO);
    }
    // The window filters its own events, so that eventFilter sees its close and its mouse presses.
    installEventFilter(this);
    setAcceptDrops(true);
    createWidgets(options);

    setWindowTitle(title);
    setPlotBackground(Qt::black);
    connect(QApplication::clipboard(), &QClipboard::changed, this,
            &PlotWindow::onClipboardChanged);
    // A change is noted at once but the table is filled later: requestFillTable is queued, so
    // fillTable runs from the event loop, after the code that made the change has finished.
    connect(this, &PlotWindow::plotChanged, this, &PlotWindow::scheduleFillTable);
    connect(this, &PlotWindow::requestFillTable, this, &PlotWindow::fillTable,
            Qt::QueuedConnection);
    m_plot->setAxisTitle(QwtPlot::xBottom, axisTitle(xUnits));
    m_plot->setAxisTitle(QwtPlot::yLeft, axisTitle(yUnits));
    setPlotTitle(windowTitle());
    // The clipboard may hold a curve already, and no changed signal comes for that. Needs
    // m_pasteAct, which createWidgets has made.
    onClipboardChanged();
    readSettings(QSize());
    setWindowFlags(Qt::Dialog);
  }


  PlotWindow::~PlotWindow() {
    // Every curve goes before the plot, one waiting for its deferred deletion
    // too: deleting it here drops that deletion, so it is never deleted twice.
    if (m_plot) {
      // The markers go with the curve that owns them. Curves of other classes are left to the
      // plot.
      const QwtPlotItemList items = m_plot->itemList(QwtPlotItem::Rtti_PlotCurve);
      for (QwtPlotItem *item : items) {
        if (CubePlotCurve *curve = dynamic_cast<CubePlotCurve *>(item)) {
          // Without this the destroyed signal of the curve would call resetScale on a window that
          // is being taken down.
          disconnect(curve, nullptr, this, nullptr);
          delete curve;
        }
      }
    }
  }


  // The order counts: the legend and the grid need the plot, the zoomer needs its canvas, and the
  // menu actions take the plot as their parent.
  void PlotWindow::createWidgets(MenuOptions options) {
    m_plot = new QwtPlot();
    // Qwt's plot will not be smaller than its preferred size, which with
    // many rotated tick labels is over a thousand pixels wide: the window
    // could not be made narrower. Its least size is the smallest it can draw.
    m_plot->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_plot->installEventFilter(this);
    m_plot->setAxisMaxMinor(QwtPlot::yLeft, 5);
    m_plot->setAxisMaxMajor(QwtPlot::xBottom, 30);
    m_plot->setAxisMaxMinor(QwtPlot::xBottom, 5);
    m_plot->setAxisLabelRotation(QwtPlot::xBottom, 45);
    m_plot->setAxisLabelAlignment(QwtPlot::xBottom, Qt::AlignRight);

    m_legend = new CurveLegend(m_plot);
    m_legend->setDefaultItemMode(QwtLegendData::Clickable);
    m_legend->setWhatsThis("Right Click on a legend item to display the context menu.");
    m_plot->insertLegend(m_legend, QwtPlot::RightLegend, 1.0);
    m_legend->installEventFilter(this);

    m_grid = new QwtPlotGrid();
    // Fine lines are switched on for x alone. On an autoscaled band axis they do not show, since
    // scaleBandAxis asks for no minor ticks.
    m_grid->enableXMin(true);
    m_grid->setMajorPen(gridPen(Qt::white));
    m_grid->setMinorPen(gridPen(Qt::gray));
    m_grid->attach(m_plot);
    m_grid->setVisible(false);

    m_zoomer = new QwtPlotZoomer(m_plot->canvas(), true);
    m_zoomer->setRubberBandPen(QPen(Qt::lightGray));
    m_zoomer->setTrackerPen(QPen(Qt::lightGray));

    setCentralWidget(m_plot);
    setupDefaultMenu(options);
  }


  // Each option bit brings in one action. Two collections are filled on the way: the menus and the
  // list for the tool bar. Close, tracking and paste are in menus alone, while reset scale and
  // clear are on the tool bar alone.
  void PlotWindow::setupDefaultMenu(MenuOptions options) {
    QMenu *fileMenu = new QMenu("&File");
    QMenu *editMenu = new QMenu("&Edit");
    QMenu *optionsMenu = new QMenu("&Options");
    QList<QMenu *> menus;
    QList<QAction *> actions;

    // The plot owns the actions, so they outlive a later setMenus call that clears the menu bar
    // and the tool bar.
    auto make = [this](const QIcon &icon, const QString &text, const QString &help,
                       void (PlotWindow::*slot)()) {
      QAction *action = new QAction(m_plot);
      action->setText(text);
      action->setIcon(icon);
      action->setWhatsThis(help);
      connect(action, &QAction::triggered, this, slot);
      return action;
    };

    if (options & MenuSave) {
      QAction *a = make(QIcon::fromTheme("document-save-as"), "&Save Plot As",
                        "<b>Function:</b>  Save the plot as a png, jpg, or tif file.",
                        &PlotWindow::savePlot);
      fileMenu->addAction(a);
      actions.append(a);
    }
    if (options & MenuPrint) {
      QAction *a = make(QIcon::fromTheme("document-print"), "&Print Plot",
                        "<b>Function:</b>  Sends the plot image to the printer",
                        &PlotWindow::printPlot);
      fileMenu->addAction(a);
      actions.append(a);
    }
    if (options & MenuTable) {
      QAction *a = make(fileIcon("plot_table.png"), "Show Table",
                        "<b>Function:</b>  Activates the table which displays the data of the "
                        "current plot",
                        &PlotWindow::showTable);
      fileMenu->addAction(a);
      actions.append(a);
    }
    QAction *close = new QAction(QIcon::fromTheme("document-close"), "&Close", m_plot);
    connect(close, &QAction::triggered, this, &QWidget::close);
    fileMenu->addAction(close);

    if (options & MenuTracking) {
      QAction *a = make(fileIcon("goto.png"), "Show Mouse &Tracking",
                        "<b>Function:</b>  Displays the x,y coordinates as the cursor moves "
                        "around on the plot.",
                        &PlotWindow::trackerEnabled);
      // A trigger flips the check mark, and trackerEnabled flips the tracker mode without looking
      // at the mark. They stay in step because the action starts unchecked while the zoomer starts
      // in ActiveOnly.
      a->setCheckable(true);
      optionsMenu->addAction(a);
    }
    if (options & MenuBackground) {
      QAction *a = make(fileIcon("plot_switchBackgrd.png"), "White/Black &Background",
                        "<b>Function:</b>  Switch the background color between black and white.",
                        &PlotWindow::switchBackground);
      optionsMenu->addAction(a);
      actions.append(a);
    }
    if (options & MenuGrid) {
      QAction *a = make(fileIcon("plot_grid.png"), "Show Grid",
                        "<b>Function:</b>  Display grid lines on the plot.",
                        &PlotWindow::showHideGrid);
      m_showHideGrid = a;
      optionsMenu->addAction(a);
      actions.append(a);
    }
    if (options & MenuLabels) {
      QAction *a = make(fileIcon("plot_renameLabels.png"), "Rename Plot &Labels",
                        "<b>Function:</b>  Edit the plot title, x and y axis labels.",
                        &PlotWindow::changePlotLabels);
      optionsMenu->addAction(a);
      actions.append(a);
    }
    if (options & MenuRange) {
      QAction *a = make(fileIcon("plot_setScale.png"), "Set &Display Range",
                        "<b>Function:</b>  Adjust the scale for the x and y axis on the plot.",
                        &PlotWindow::setDefaultRange);
      optionsMenu->addAction(a);
      actions.append(a);
    }
    if (options & MenuCurves) {
      QAction *a = make(fileIcon("plot_hideCurves.png"), "Hide All Curves",
                        "<b>Function:</b>  Displays or hides all the curves currently displayed "
                        "on the plot.",
                        &PlotWindow::showHideAllCurves);
      // The text of this action is the record of whether curves are hidden. updateVisibility and
      // showHideAllCurves compare it word for word, so a change of wording must be made in all
      // three places. The symbols action below works the same way.
      m_showHideAllCurves = a;
      optionsMenu->addAction(a);
      actions.append(a);
    }
    if (options & MenuSymbols) {
      QAction *a = make(fileIcon("plot_markers.png"), "Hide All Symbols",
                        "<b>Function:</b>  Displays or hides a symbol for each data point "
                        "plotted on a plot.",
                        &PlotWindow::showHideAllMarkers);
      m_showHideAllMarkers = a;
      optionsMenu->addAction(a);
      actions.append(a);
    }
    if (options & MenuResetScale) {
      actions.append(make(fileIcon("plot_resetscale.png"), "Reset Scale",
                          "<b>Function:</b>  Reset the plot's scale.", &PlotWindow::resetScale));
    }
    if (options & MenuClear) {
      actions.append(make(fileIcon("plot_clear.png"), "Clear Plot",
                          "<b>Function:</b>  Removes all the curves from the plot.",
                          &PlotWindow::clearPlot));
    }
    if (options & MenuBestFit) {
      QAction *a = make(fileIcon("linefit.png"), "Create Best Fit Line",
                        "<b>Function:</b>  Calculates a best fit line from an existing curve.",
                        &PlotWindow::createBestFitLine);
      optionsMenu->addAction(a);
      actions.append(a);
    }
    if (options & MenuConfigure) {
      QAction *a = make(fileIcon("plot_configure.png"), "Configure Plot",
                        "<b>Function:</b> Change the name, color, style, and vertex symbol of "
                        "the curves.",
                        &PlotWindow::configurePlotCurves);
      optionsMenu->addAction(a);
      actions.append(a);
    }

    m_pasteAct = new QAction(QIcon::fromTheme("edit-paste"), "&Paste Curve", m_plot);
    m_pasteAct->setEnabled(false);
    m_pasteAct->setShortcut(Qt::CTRL + Qt::Key_V);
    connect(m_pasteAct, &QAction::triggered, this, &PlotWindow::pasteCurve);
    editMenu->addAction(m_pasteAct);

    menus << fileMenu << editMenu;
    // An empty options menu is left out. It has no parent at this point, so it has to be deleted
    // by hand.
    if (!optionsMenu->actions().isEmpty()) {
      menus << optionsMenu;
    }
    else {
      delete optionsMenu;
    }
    setMenus(menus, actions);
  }


  void PlotWindow::setMenus(QList<QMenu *> menus, QList<QAction *> actions) {
    // Can be called again to replace the menus: the tool bar is made on the first call and emptied
    // on later ones. QToolBar::clear removes the actions without deleting them.
    if (!m_toolBar) {
      m_toolBar = new QToolBar(this);
      m_toolBar->setObjectName("PlotWindow");
      m_toolBar->setAllowedAreas(Qt::LeftToolBarArea | Qt::RightToolBarArea |
                                 Qt::TopToolBarArea);
      addToolBar(Qt::TopToolBarArea, m_toolBar);
    }
    else {
      m_toolBar->clear();
    }
    m_menubar = menuBar();
    m_menubar->clear();
    // Passing the window flags along keeps the menu a popup; QWidget::setParent without them would
    // turn it into a plain child widget.
    for (QMenu *menu : menus) {
      // The menu bar owns the menus it shows.
      menu->setParent(m_menubar, menu->windowFlags());
      m_menubar->addMenu(menu);
    }
    for (QAction *action : actions) m_toolBar->addAction(action);
  }


  QToolBar *PlotWindow::toolBar() const {
    return m_toolBar;
  }


  // Null until showTable has made the window, so callers must test it.
  TableMainWindow *PlotWindow::tableWindow() const {
    return m_tableWindow;
  }


  bool PlotWindow::canAdd(CubePlotCurve *curve) const {
    return curve->xUnits() == m_xAxisUnits && curve->yUnits() == m_yAxisUnits;
  }


  // A curve of other units is refused with a message, stays detached and still belongs to the
  // caller. Callers find out by testing the curve's plot() afterwards, as pasteCurve and dropEvent
  // do.
  void PlotWindow::add(CubePlotCurve *curve) {
    if (!canAdd(curve)) {
      QMessageBox::warning(nullptr, "Failed to add plot curve",
                           "Can not add plot curves with x/y units that do not match the plot's "
                           "x/y units",
                           QMessageBox::Ok);
      return;
    }

    const QString title = curve->title().text();
    QStringList taken;
    // Titles of other items, such as markers, count as taken too. A number from 2 up makes the
    // title unique: with "Band 1" taken the new curve becomes "Band 1 (2)", and the next one "Band
    // 1 (3)".
    for (QwtPlotItem *item : m_plot->itemList()) taken.append(item->title().text());
    QString unique = title;
    // A practical bound: past it the last number is taken as it is.
    for (int number = 2; taken.contains(unique) && number <= 10000; number++) {
      unique = title + " (" + QString::number(number) + ")";
    }
    curve->setTitle(unique);

    // Attaching comes first, since attachMarkers puts the markers on the plot the curve belongs
    // to.
    curve->attach(m_plot);
    curve->attachMarkers();
    fillTable();
    // A curve added while curves are hidden has to be hidden too.
    updateVisibility(curve);
    connect(curve, &CubePlotCurve::needsRepaint, this, &PlotWindow::plotChanged);
    // However the curve is deleted, the scale is then reset for the curves that remain.
    connect(curve, &QObject::destroyed, this, &PlotWindow::resetScale);
    replot();
  }


  // Brings one curve in line with the show and hide actions. "Hide All Curves" as the text means
  // that curves are shown at present, so the curve is made visible. Where the actions were not
  // asked for, the curve keeps its own visibility.
  void PlotWindow::updateVisibility(PlotCurve *curve) {
    if (m_showHideAllCurves) {
      curve->setVisible(m_showHideAllCurves->text() == "Hide All Curves");
      if (m_showHideAllMarkers) {
        curve->setMarkerVisible(m_showHideAllMarkers->text() == "Hide All Symbols");
      }
    }
    emit plotChanged();
  }


  void PlotWindow::clearPlotCurves() {
    const QwtPlotItemList items = m_plot->itemList();
    // Going backwards matters. Deleting a curve also deletes its markers, which are in this copied
    // list too. Qwt sorts items by z value, by default markers after curves, so when a curve is
    // deleted its markers have been passed and their pointers are not read again.
    for (int i = items.size() - 1; i >= 0; i--) {
      QwtPlotItem *item = items[i];
      if (item->rtti() == QwtPlotItem::Rtti_PlotCurve ||
          item->rtti() == QwtPlotItem::Rtti_PlotHistogram) {
        // A cube plot curve is a QObject first; it must be deleted as what it is.
        if (CubePlotCurve *curve = dynamic_cast<CubePlotCurve *>(item)) {
          delete curve;
        }
        else {
          delete item;
        }
      }
    }
    replot();
  }


  void PlotWindow::clearPlot() {
    clearPlotCurves();
    if (m_tableWindow && m_tableWindow->isVisible()) {
      m_tableWindow->table()->setColumnCount(1);
      m_tableWindow->table()->setRowCount(0);
    }
  }


  void PlotWindow::paint(MdiCubeViewport *viewport, QPainter *painter) {
    for (CubePlotCurve *curve : plotCurves()) curve->paint(viewport, painter);
  }


  void PlotWindow::update(MdiCubeViewport *) {
  }


  // Leaves out curves whose colour has alpha 0, so they are missing from the table, from paint and
  // from the choice of curve to configure. The const overload below keeps them.
  QList<CubePlotCurve *> PlotWindow::plotCurves() {
    QList<CubePlotCurve *> curves;
    for (QwtPlotItem *item : m_plot->itemList(QwtPlotItem::Rtti_PlotCurve)) {
      CubePlotCurve *curve = dynamic_cast<CubePlotCurve *>(item);
      if (curve && curve->color().alpha() != 0) curves.append(curve);
    }
    return curves;
  }


  // Returns transparent curves as well; findDataRange is const and so counts their points in the
  // range.
  QList<const CubePlotCurve *> PlotWindow::plotCurves() const {
    QList<const CubePlotCurve *> curves;
    for (QwtPlotItem *item : m_plot->itemList(QwtPlotItem::Rtti_PlotCurve)) {
      if (const CubePlotCurve *curve = dynamic_cast<const CubePlotCurve *>(item)) {
        curves.append(curve);
      }
    }
    return curves;
  }


  QList<QwtPlotSpectrogram *> PlotWindow::plotSpectrograms() {
    QList<QwtPlotSpectrogram *> items;
    for (QwtPlotItem *item : m_plot->itemList(QwtPlotItem::Rtti_PlotSpectrogram)) {
      items.append(static_cast<QwtPlotSpectrogram *>(item));
    }
    return items;
  }


  QList<const QwtPlotSpectrogram *> PlotWindow::plotSpectrograms() const {
    QList<const QwtPlotSpectrogram *> items;
    for (QwtPlotItem *item : m_plot->itemList(QwtPlotItem::Rtti_PlotSpectrogram)) {
      items.append(static_cast<const QwtPlotSpectrogram *>(item));
    }
    return items;
  }


  QPair<double, double> PlotWindow::findDataRange(int axisId) const {
    bool found = false;
    double minimum = 1.0, maximum = 10.0;
    if (axisId == QwtPlot::xBottom || axisId == QwtPlot::yLeft) {
      for (const CubePlotCurve *curve : plotCurves()) {
        for (size_t i = 0; i < curve->dataSize(); i++) {
          const QPointF point = curve->sample(int(i));
          const double value = axisId == QwtPlot::xBottom ? point.x() : point.y();
          if (!found) {
            minimum = maximum = value;
            found = true;
          }
          else {
            minimum = std::min(minimum, value);
            maximum = std::max(maximum, value);
          }
        }
      }
    }
    // A single value would give an axis of no length: band 5 alone becomes 4.5 to 5.5.
    if (found && minimum == maximum) {
      minimum -= 0.5;
      maximum += 0.5;
    }
    return qMakePair(minimum, maximum);
  }


  // Zooms out to the base before the axes are touched, then lets the new scales become the base.
  // setZoomBase(true) replots first, so that autoscaled axes have their limits computed when the
  // base is taken. With autoscaling off, the axes go back to the base range and stay there.
  void PlotWindow::resetScale() {
    m_zoomer->zoom(0);
    if (m_autoscaleAxes) {
      for (const auto &axis : {qMakePair(int(QwtPlot::xBottom), m_xAxisUnits),
                               qMakePair(int(QwtPlot::yLeft), m_yAxisUnits)}) {
        if (axis.second == PlotCurve::Band) {
          scaleBandAxis(axis.first);
        }
        else {
          m_plot->setAxisAutoScale(axis.first);
        }
      }
    }
    m_zoomer->setZoomBase(true);
    m_plot->replot();
  }


  /**
   * A band axis spans the data exactly and steps by whole bands, no more
   * ticks along it than the axis has room for (30 at most): a tick between
   * two bands would name no band, and ticks every tenth of a band run their
   * labels together.
   */
  void PlotWindow::scaleBandAxis(int axis) {
    const QPair<double, double> range = findDataRange(axis);
    // A number of ticks encloses one interval fewer. Bands 1 to 100 with 30 ticks give 99 / 29 =
    // 3.41, rounded up to a step of 4; bands 1 to 10 give 0.31, which rounds up to 1.
    const int intervals = std::max(1, m_plot->axisMaxMajor(axis) - 1);
    const double step = std::max(1.0, std::ceil((range.second - range.first) / intervals));
    m_plot->setAxisMaxMinor(axis, 0);
    // Setting a fixed scale turns Qwt's autoscaling of the axis off, so this has to be called
    // again when the data or the tick limit changes.
    m_plot->setAxisScale(axis, range.first, range.second, step);
  }


  /**
   * As many major ticks on the bottom axis as its slanted labels have room
   * for in a plot of that width, and never more than 30, so that a narrow
   * window does not run its labels together.
   */
  void PlotWindow::fitBottomTicks(int plotWidth) {
    // One label is given twice the font height. With a height of 15 the pitch is 30, so a width of
    // 800 gives (800 - 120) / 30 = 22 ticks, 1200 is held at 30 and 150 is raised to 2.
    const int pitch = 2 * QFontMetrics(m_plot->axisWidget(QwtPlot::xBottom)->font()).height();
    const int ticks = qBound(2, (plotWidth - 120) / std::max(1, pitch), 30);
    if (ticks == m_plot->axisMaxMajor(QwtPlot::xBottom)) {
      return;
    }
    m_plot->setAxisMaxMajor(QwtPlot::xBottom, ticks);
    // The step was worked out from the old tick limit and must be worked out again; autoscaled
    // axes follow the new limit in the replot.
    if (m_autoscaleAxes && m_xAxisUnits == PlotCurve::Band) {
      scaleBandAxis(QwtPlot::xBottom);
    }
    m_plot->replot();
  }


  // For changes of the data: it drops the user's zoom and has the table refilled. Changes of looks
  // alone, such as the grid or the background, call m_plot->replot() and keep the zoom.
  void PlotWindow::replot() {
    resetScale();
    emit plotChanged();
  }


  void PlotWindow::setPlotTitle(QString title) {
    m_plot->setTitle(title);
  }


  QString PlotWindow::plotTitle() const {
    return m_plot->title().text();
  }


  void PlotWindow::setAxisLabel(int axisId, QString label) {
    m_plot->setAxisTitle(axisId, label);
  }


  void PlotWindow::setPlotBackground(QColor color) {
    m_plot->setCanvasBackground(QBrush(color));
  }


  QColor PlotWindow::plotBackgroundColor() const {
    return m_plot->canvasBackground().color();
  }


  PlotCurve::Units PlotWindow::xAxisUnits() const {
    return m_xAxisUnits;
  }


  PlotCurve::Units PlotWindow::yAxisUnits() const {
    return m_yAxisUnits;
  }


  // Governs paste and drop. add does not look at it, so code can still add curves to such a
  // window.
  void PlotWindow::setUserCanAddCurves(bool canAdd) {
    m_allowUserToAddCurves = canAdd;
  }


  bool PlotWindow::userCanAddCurves() const {
    return m_allowUserToAddCurves;
  }


  // From now on resetScale does not fit the axes to the data, until the range dialog turns
  // autoscaling on again.
  void PlotWindow::disableAxisAutoScale() {
    m_autoscaleAxes = false;
  }


  QwtPlotZoomer *PlotWindow::zoomer() {
    return m_zoomer;
  }


  QwtPlot *PlotWindow::plot() {
    return m_plot;
  }


  QwtLegend *PlotWindow::legend() {
    return m_legend;
  }


  void PlotWindow::showWindow() {
    FrontWindow::show(this);
  }


  QString PlotWindow::defaultWindowTitle() {
    return "Plot";
  }


  void PlotWindow::scheduleFillTable() {
    // One request is enough for a burst of changes: ten calls before the event loop runs give one
    // queued fillTable, which clears the flag.
    if (m_scheduledFillTable) return;
    m_scheduledFillTable = true;
    emit requestFillTable();
  }


  void PlotWindow::configurePlotCurves() {
    const QList<CubePlotCurve *> curves = plotCurves();
    if (curves.isEmpty()) return;
    CubePlotCurveConfigureDialog dialog(curves.first(), this);
    dialog.exec();
    emit plotChanged();
  }


  void PlotWindow::createBestFitLine() {
    PlotWindowBestFitDialog *dialog = new PlotWindowBestFitDialog(this, m_plot);
    dialog->show();
  }


  QPrinter *PlotWindow::printer() {
    // Never freed: it keeps the user's print settings for every plot window.
    static QPrinter *shared = new QPrinter(QPrinter::ScreenResolution);
    return shared;
  }


  void PlotWindow::printPlot() {
    QPrinter *shared = printer();
    shared->setPageSize(QPageSize(QPageSize::Letter));
    shared->setColorMode(QPrinter::Color);
    if (!GuiServices::printDialog(shared, m_parent)) return;

    // Prints a grab of the widget, so the page shows the plot as it is on screen, zoom included,
    // at the screen's resolution.
    PlotPrinting::printFitted(shared, m_plot->grab().toImage());
  }


  void PlotWindow::savePlot() {
    QString output = GuiServices::getSaveFileName(m_parent, "Choose output file", "./",
                                                  "Images (*.png *.jpg *.tif)");
    if (output.isEmpty()) return;
    // A name without one of these endings gets one, since the ending picks the format: "plot" is
    // written as "plot.png".
    if (!output.endsWith(".png") && !output.endsWith(".jpg") && !output.endsWith(".tif")) {
      output += ".png";
      // The chooser asked about replacing the name as typed, not the one written.
      if (QFileInfo::exists(output) &&
          QMessageBox::warning(m_parent, "Choose output file",
                               QFileInfo(output).fileName() +
                                   " already exists.\nDo you want to replace it?",
                               QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) != QMessageBox::Yes) {
        return;
      }
    }
    const QByteArray format = output.section('.', -1).toLatin1();
    if (!m_plot->grab().save(output, format.constData())) {
      QMessageBox::information(m_parent, "Error", "Unable to save " + output, QMessageBox::Ok);
    }
  }


  void PlotWindow::switchBackground() {
    QColor pens;
    // Any background other than white turns white. Major grid and zoomer pens take the opposite
    // colour so that they stay visible; the minor grid lines keep their gray.
    if (m_plot->canvasBackground() == QBrush(Qt::white)) {
      setPlotBackground(Qt::black);
      pens = Qt::white;
    }
    else {
      setPlotBackground(Qt::white);
      pens = Qt::black;
    }
    m_grid->setMajorPen(gridPen(pens));
    m_zoomer->setRubberBandPen(QPen(pens));
    m_zoomer->setTrackerPen(QPen(pens));
    m_plot->replot();
  }


  void PlotWindow::showHideGrid() {
    m_grid->setVisible(!m_grid->isVisible());
    if (m_showHideGrid) m_showHideGrid->setText(m_grid->isVisible() ? "Hide Grid" : "Show Grid");
    m_plot->replot();
  }


  void PlotWindow::showHideAllCurves() {
    if (!m_showHideAllCurves) return;
    const bool hide = m_showHideAllCurves->text() == "Hide All Curves";
    m_showHideAllCurves->setText(hide ? "Show All Curves" : "Hide All Curves");
    m_showHideAllCurves->setIcon(fileIcon(hide ? "plot_showCurves.png" : "plot_hideCurves.png"));
    for (QwtPlotItem *item : m_plot->itemList(QwtPlotItem::Rtti_PlotCurve)) {
      item->setVisible(!hide);
    }
    m_plot->replot();
  }


  void PlotWindow::showHideAllMarkers() {
    if (!m_showHideAllMarkers) return;
    const bool hide = m_showHideAllMarkers->text() == "Hide All Symbols";
    m_showHideAllMarkers->setText(hide ? "Show All Symbols" : "Hide All Symbols");
    for (QwtPlotItem *item : m_plot->itemList(QwtPlotItem::Rtti_PlotMarker)) {
      item->setVisible(!hide);
    }
    m_plot->replot();
  }


  void PlotWindow::trackerEnabled() {
    // ActiveOnly shows the coordinates while a selection is being dragged, AlwaysOn whenever the
    // cursor is over the canvas.
    m_zoomer->setTrackerMode(m_zoomer->trackerMode() == QwtPicker::ActiveOnly
                                 ? QwtPicker::AlwaysOn
                                 : QwtPicker::ActiveOnly);
  }


  void PlotWindow::changePlotLabels() {
    // The dialog is shown without blocking, so its line edits are kept in members until setLabels
    // reads them on accept. Cancel reaches no slot here and leaves the plot as it was.
    QDialog *dialog = new QDialog(this);
    dialog->setWindowTitle("Name Plot Labels");
    QGridLayout *layout = new QGridLayout(dialog);
    layout->addWidget(new QLabel("Plot Title: "), 0, 0);
    m_plotTitleText = new QLineEdit(plotTitle());
    layout->addWidget(m_plotTitleText, 0, 1);
    layout->addWidget(new QLabel("X-Axis Label: "), 1, 0);
    m_xAxisText = new QLineEdit(m_plot->axisTitle(QwtPlot::xBottom).text());
    layout->addWidget(m_xAxisText, 1, 1);
    layout->addWidget(new QLabel("Y-Axis Label: "), 2, 0);
    m_yAxisText = new QLineEdit(m_plot->axisTitle(QwtPlot::yLeft).text());
    layout->addWidget(m_yAxisText, 2, 1);
    layout->addLayout(okCancel(dialog), 3, 0, 1, 2);
    connect(dialog, &QDialog::accepted, this, &PlotWindow::setLabels);
    dialog->show();
  }


  void PlotWindow::setLabels() {
    m_plot->setTitle(m_plotTitleText->text());
    m_plot->setAxisTitle(QwtPlot::xBottom, m_xAxisText->text());
    m_plot->setAxisTitle(QwtPlot::yLeft, m_yAxisText->text());
    m_plot->replot();
  }


  void PlotWindow::setDefaultRange() {
    QDialog *dialog = new QDialog(this);
    dialog->setWindowTitle("Set Display Range");
    QGridLayout *layout = new QGridLayout(dialog);
    auto number = [](double value) { return QString::number(value, 'g', 6); };
    auto isLog = [this](int axis) {
      // transformation() returns a copy that the caller must delete, or null for an engine without
      // one. The type is tested before the copy is deleted.
      const QwtTransform *transform = m_plot->axisScaleEngine(axis)->transformation();
      const bool log = transform && dynamic_cast<const QwtLogTransform *>(transform);
      delete transform;
      return log;
    };
    // These are the limits in view, so after zooming the dialog starts from the zoomed range.
    const QwtScaleDiv &x = m_plot->axisScaleDiv(QwtPlot::xBottom);
    const QwtScaleDiv &y = m_plot->axisScaleDiv(QwtPlot::yLeft);

    layout->addWidget(new QLabel("Auto-Scale: "), 0, 0);
    m_autoScaleCheckBox = new QCheckBox("Scale X/Y Axes Automatically");
    // Set before the signal is connected: autoScaleCheckboxToggled uses the four edits, which are
    // made further down.
    m_autoScaleCheckBox->setChecked(m_autoscaleAxes);
    connect(m_autoScaleCheckBox, &QCheckBox::stateChanged, this,
            &PlotWindow::autoScaleCheckboxToggled);
    layout->addWidget(m_autoScaleCheckBox, 0, 1);
    layout->addWidget(new QLabel("<h3>X-Axis</h3>"), 1, 0, 1, 2);
    layout->addWidget(new QLabel("Minimum: "), 2, 0);
    m_xMinEdit = new QLineEdit(number(x.lowerBound()));
    layout->addWidget(m_xMinEdit, 2, 1);
    layout->addWidget(new QLabel("Maximum: "), 3, 0);
    m_xMaxEdit = new QLineEdit(number(x.upperBound()));
    layout->addWidget(m_xMaxEdit, 3, 1);
    layout->addWidget(new QLabel("Logarithmic Scale"), 4, 0);
    m_xLogCheckBox = new QCheckBox();
    m_xLogCheckBox->setChecked(isLog(QwtPlot::xBottom));
    layout->addWidget(m_xLogCheckBox, 4, 1);
    layout->addWidget(new QLabel("<h3>Y-Axis</h3>"), 5, 0, 1, 2);
    layout->addWidget(new QLabel("Minimum: "), 6, 0);
    m_yMinEdit = new QLineEdit(number(y.lowerBound()));
    layout->addWidget(m_yMinEdit, 6, 1);
    layout->addWidget(new QLabel("Maximum: "), 7, 0);
    m_yMaxEdit = new QLineEdit(number(y.upperBound()));
    layout->addWidget(m_yMaxEdit, 7, 1);
    layout->addWidget(new QLabel("Logarithmic Scale"), 8, 0);
    m_yLogCheckBox = new QCheckBox();
    m_yLogCheckBox->setChecked(isLog(QwtPlot::yLeft));
    layout->addWidget(m_yLogCheckBox, 8, 1);
    layout->addLayout(okCancel(dialog), 9, 0, 1, 2);
    connect(dialog, &QDialog::accepted, this, &PlotWindow::setUserValues);
    // No signal has come for the first state, so the edits are enabled or disabled by hand, now
    // that they exist.
    autoScaleCheckboxToggled();
    dialog->show();
  }


  void PlotWindow::autoScaleCheckboxToggled() {
    const bool manual = !m_autoScaleCheckBox->isChecked();
    m_xMinEdit->setEnabled(manual);
    m_xMaxEdit->setEnabled(manual);
    m_yMinEdit->setEnabled(manual);
    m_yMaxEdit->setEnabled(manual);
  }


  void PlotWindow::setUserValues() {
    // The plot takes over the engine and deletes the one it replaces, so a new engine is made per
    // axis.
    auto engine = [](bool log) -> QwtScaleEngine * {
      if (log) return new QwtLogScaleEngine(10);
      return new QwtLinearScaleEngine();
    };
    m_plot->setAxisScaleEngine(QwtPlot::xBottom, engine(m_xLogCheckBox->isChecked()));
    m_plot->setAxisScaleEngine(QwtPlot::yLeft, engine(m_yLogCheckBox->isChecked()));
    m_autoscaleAxes = m_autoScaleCheckBox->isChecked();
    if (!m_autoscaleAxes) {
      m_plot->setAxisScale(QwtPlot::xBottom, m_xMinEdit->text().toDouble(),
                           m_xMaxEdit->text().toDouble());
      m_plot->setAxisScale(QwtPlot::yLeft, m_yMinEdit->text().toDouble(),
                           m_yMaxEdit->text().toDouble());
      // replot goes through resetScale, which zooms back to the base. If the base were not moved
      // to the typed limits first, that step would bring the old range back.
      m_zoomer->setZoomBase(true);
    }
    replot();
  }


  void PlotWindow::showHelp() {
    QDialog *dialog = new QDialog(m_plot);
    dialog->setWindowTitle("Basic Help");
    QVBoxLayout *layout = new QVBoxLayout(dialog);
    auto text = [layout](const QString &html) { layout->addWidget(new QLabel(html)); };
    auto picture = [layout](const QString &name) {
      QLabel *label = new QLabel();
      label->setPixmap(QPixmap(FileName("$base/icons/" + name).expanded()));
      layout->addWidget(label);
    };
    text("<U>Zoom Options:</U>");
    text("  <b>Left click</b> on the mouse, drag, and release to select an area to zoom in on");
    text("  <b>Middle click</b> on the mouse to zoom out one level");
    text("  <b>Right click</b> on the mouse and select <I>Reset  Scale</I> to clear the zoom "
         "and return to the original plot");
    text("<br><U>Curve Configuration:</U>");
    picture("plot_configure.png");
    text("  <b>To configure the curve properties</b>  Right click on the legend and select "
         "<I>Configure</I> from <br>  the menu or click on the configure icon in the tool bar.");
    text("<br><U>Table Options:</U>");
    picture("plot_table.png");
    text("  <b>To view the table</b> Click on the File menu and select <I>Show Table</I> or "
         "click on the table icon in the <br>   tool bar.");
    dialog->show();
  }


  // The caller owns the returned curve. On bytes that cannot be read, the constructor's exception
  // is turned into a message and a null pointer.
  CubePlotCurve *PlotWindow::decodeCurve(const QMimeData *data) {
    try {
      return new CubePlotCurve(data->data(CubePlotCurve::MimeType));
    }
    catch (IException &e) {
      QMessageBox::warning(this, "Error", e.what(), QMessageBox::Ok);
      return nullptr;
    }
  }


  bool PlotWindow::userCanAddCurve(const QMimeData *data) {
    if (!m_allowUserToAddCurves || !data) return false;
    if (!data->hasFormat(CubePlotCurve::MimeType)) return false;
    // Malformed bytes are no curve this window could take; they are said on paste or drop.
    try {
      // A throwaway curve is decoded just to learn its units. This runs on clipboard changes,
      // right clicks and drags, so nothing is shown to the user.
      CubePlotCurve curve(data->data(CubePlotCurve::MimeType));
      return canAdd(&curve);
    }
    catch (IException &) {
      return false;
    }
  }


  void PlotWindow::onClipboardChanged() {
    m_pasteAct->setEnabled(userCanAddCurve(QApplication::clipboard()->mimeData()));
  }


  void PlotWindow::pasteCurve() {
    const QMimeData *data = QApplication::clipboard()->mimeData();
    // Tests less than userCanAddCurve does: wrong units and malformed bytes get through here and
    // are then reported by add and decodeCurve.
    if (!m_allowUserToAddCurves || !data || !data->hasFormat(CubePlotCurve::MimeType)) return;
    CubePlotCurve *curve = decodeCurve(data);
    if (!curve) return;
    add(curve);
    // A curve that add refused has no plot, so nobody else will delete it.
    if (!curve->plot()) delete curve;
    emit plotChanged();
  }


  void PlotWindow::mousePressEvent(QObject *object, QMouseEvent *event) {
    QWidget *widget = qobject_cast<QWidget *>(object);
    if (!widget || event->button() != Qt::RightButton ||
        !userCanAddCurve(QApplication::clipboard()->mimeData())) {
      return;
    }
    QMenu menu;
    QAction *paste = menu.addAction(QIcon::fromTheme("edit-paste"), "Paste");
    if (menu.exec(widget->mapToGlobal(event->pos())) == paste) pasteCurve();
  }


  bool PlotWindow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_plot && event->type() == QEvent::Resize) {
      fitBottomTicks(static_cast<QResizeEvent *>(event)->size().width());
    }
    if (watched == this) {
      if (event->type() == QEvent::MouseButtonPress) {
        QMouseEvent *press = static_cast<QMouseEvent *>(event);
        QWidget *child = childAt(press->pos());
        // Presses on the canvas are left to the zoomer. Elsewhere, such as on the axes or the
        // legend, the press is handled here and goes no further.
        if (child && child != m_plot->canvas()) {
          mousePressEvent(this, press);
          return true;
        }
      }
      // The base class goes first; if it consumes the close event, closed is not emitted.
      if (MainWindow::eventFilter(watched, event)) return true;
      if (event->type() == QEvent::Close) emit closed();
    }
    return false;
  }


  void PlotWindow::dragEnterEvent(QDragEnterEvent *event) {
    // A curve dragged from this window's own legend is not taken back.
    if (event->source() != m_legend->contentsWidget() && userCanAddCurve(event->mimeData())) {
      event->acceptProposedAction();
    }
  }


  void PlotWindow::dropEvent(QDropEvent *event) {
    if (!m_allowUserToAddCurves || !event->mimeData()->hasFormat(CubePlotCurve::MimeType)) {
      return;
    }
    QMenu menu;
    QAction *copy = nullptr;
    QAction *move = nullptr;
    QFont bold;
    bold.setWeight(75);
    if (event->possibleActions() & Qt::CopyAction) {
      copy = menu.addAction("&Copy Here");
      if (event->proposedAction() == Qt::CopyAction) copy->setFont(bold);
    }
    if (event->possibleActions() & Qt::MoveAction) {
      move = menu.addAction("&Move Here");
      if (event->proposedAction() == Qt::MoveAction) move->setFont(bold);
    }

    Qt::DropAction chosen = event->proposedAction();
    // Asks the user when both copy and move are possible. With a single entry no menu is shown and
    // the proposed action is taken, unless it is IgnoreAction. Choosing Cancel or closing the menu
    // ends the drop with nothing added.
    if (menu.actions().size() > 1) {
      menu.addSeparator();
      menu.addAction("&Cancel");
      QAction *picked = menu.exec(mapToGlobal(event->pos()));
      if (picked && picked == copy) {
        chosen = Qt::CopyAction;
      }
      else if (picked && picked == move) {
        chosen = Qt::MoveAction;
      }
      else {
        return;
      }
    }
    else if (chosen == Qt::IgnoreAction) {
      return;
    }

    CubePlotCurve *curve = decodeCurve(event->mimeData());
    if (!curve) return;
    add(curve);
    if (!curve->plot()) delete curve;
    emit plotChanged();
    // Tells the drag's source what was chosen, which may differ from what was proposed; accept()
    // keeps that, whereas acceptProposedAction() would set the proposed action again.
    event->setDropAction(chosen);
    event->accept();
  }


  // Compares by value, so "9" comes before "10". If either text is no number the answer is false
  // in both directions, which makes the two count as equal.
  bool PlotWindow::numericStringLessThan(QString a, QString b) {
    try {
      return toDouble(a) < toDouble(b);
    }
    catch (IException &) {
      return false;
    }
  }


  // Merges the curves on their x values: one row per distinct x text, one list of cells per curve.
  // Curves with x 1, 2 and x 2, 3 give rows 1, 2, 3; the first curve has no value in row 3 and the
  // second none in row 1.
  PlotWindow::ValueTable PlotWindow::valueTable(const QList<const PlotCurve *> &curves) {
    ValueTable table;
    // Each curve's labels are written once and serve both the merge and the search.
    QList<QStringList> curveLabels;
    QStringList all;
    for (const PlotCurve *curve : curves) {
      QStringList labels;
      labels.reserve(int(curve->dataSize()));
      for (size_t i = 0; i < curve->dataSize(); i++) {
        // The text made with precision 14 decides which points share a row, not the double itself.
        labels.append(toString(curve->sample(int(i)).x(), 14));
      }
      all.append(labels);
      curveLabels.append(labels);
    }
    // The distinct labels in text order, as inserting them one by one in text order gives.
    std::sort(all.begin(), all.end());
    // std::unique drops neighbours alone, hence the sort before it.
    all.erase(std::unique(all.begin(), all.end()), all.end());
    // Then by value; a label that is no number has no place among numbers and goes last.
    struct Keyed {
      bool number;
      double value;
      int index;
    };
    std::vector<Keyed> keys;
    keys.reserve(size_t(all.size()));
    for (int i = 0; i < all.size(); i++) {
      bool ok = false;
      double value = 0.0;
      try {
        value = toDouble(all[i]);
        ok = !std::isnan(value);
      }
      catch (IException &) {
      }
      keys.push_back({ok, ok ? value : 0.0, i});
    }
    // Numbers come before other text, then sort by value: "10", "9", "abc" becomes "9", "10",
    // "abc". The stable sort keeps text order among equal values and among labels that are no
    // numbers.
    std::stable_sort(keys.begin(), keys.end(), [](const Keyed &a, const Keyed &b) {
      if (a.number != b.number) return a.number;
      return a.number && a.value < b.value;
    });
    // From here on keys[row] and table.labels[row] describe the same row, which the search below
    // relies on.
    for (const Keyed &key : keys) table.labels.append(all[key.index]);

    for (int c = 0; c < curves.size(); c++) {
      const PlotCurve *curve = curves[c];
      const QStringList &labels = curveLabels[c];
      const int n = int(curve->dataSize());
      // Index of the last point matched while x was rising. Numeric rows go up in x, so the next
      // search can start behind it instead of at the first point.
      int resume = -1;
      QStringList cells;
      cells.reserve(table.labels.size());
      for (int row = 0; row < table.labels.size(); row++) {
        const QString &label = table.labels[row];
        const double rowX = keys[size_t(row)].value;
        double value = Null;
        bool stop = false;
        // For x 1, 2, 4 and rows 1 to 4: row 2 matches at i = 1 and sets resume to 1; row 3 starts
        // at i = 2, sees 4 > 3 on a rising step and stops empty; row 4 matches there. A curve with
        // falling x does not set resume, so its rows are searched from the first point. A match
        // whose y is Null lets the search go on to a later point with the same label.
        for (int i = resume + 1; i < n && value == Null && !stop; i++) {
          const QPointF point = curve->sample(i);
          // The first point has no predecessor and does not count as rising, so a match there
          // leaves resume at -1.
          const bool rising = i > 0 && point.x() > curve->sample(i - 1).x();
          if (labels[i] == label) {
            if (rising) resume = i;
            value = point.y();
          }
          else if (rising && point.x() > rowX) {
            stop = true;
          }
        }
        cells.append(value < ValidMinimum ? QString("N/A") : toString(value, 14));
      }
      table.cells.append(cells);
    }
    return table;
  }


  void PlotWindow::showTable() {
    if (plotCurves().isEmpty()) return;
    // The window is made on first use and then kept. It has to exist before fillTable, which
    // returns early without one.
    if (!m_tableWindow) {
      m_tableWindow = new TableMainWindow("Plot Table", m_parent);
      m_tableWindow->setTrackListItems(false);
    }
    fillTable();
    m_tableWindow->showTable();
    m_tableWindow->syncColumns();
  }


  void PlotWindow::fillTable() {
    // Cleared before the early return: otherwise a change made while no table exists would block
    // later requests for good.
    m_scheduledFillTable = false;
    if (!m_tableWindow) return;
    QTableWidget *table = m_tableWindow->table();
    // Empties the list, the table and the column groups, keeping the check states.
    m_tableWindow->clear();

    const QList<CubePlotCurve *> curves = plotCurves();
    const QString xTitle = oneColumn(m_plot->axisTitle(QwtPlot::xBottom).text());
    // Column 0 is x and the curves follow in the order of listed, so column c shows values.cells[c
    // - 1]. The inner loop below depends on it.
    m_tableWindow->addToTable(true, xTitle, xTitle, -1, Qt::Horizontal, "");
    QList<const PlotCurve *> listed;
    for (CubePlotCurve *curve : curves) {
      const QString title = oneColumn(curve->title().text());
      m_tableWindow->addToTable(true, title, title, -1, Qt::Horizontal, "");
      listed.append(curve);
    }

    QProgressDialog progress("Re-calculating Table", QString(), 0, 1000, this);
    progress.setValue(0);
    const ValueTable values = valueTable(listed);
    progress.setValue(500);

    const int rows = values.labels.size();
    table->setRowCount(rows);
    for (int row = 0; row < rows; row++) {
      table->setItem(row, 0, new QTableWidgetItem(values.labels[row]));
      // Bounded by the table and by the values, so a table whose columns do not match the curves
      // is filled as far as both reach.
      for (int column = 1; column < table->columnCount() && column - 1 < values.cells.size();
           column++) {
        table->setItem(row, column, new QTableWidgetItem(values.cells[column - 1][row]));
      }
    }
    if (rows > 0) {
      for (int column = 0; column < table->columnCount(); column++) {
        table->resizeColumnToContents(column);
      }
    }
    progress.setValue(1000);
  }
}
