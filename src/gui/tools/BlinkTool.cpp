/*
 * Shows the pictures of the workspace's viewports one at a time in a separate window, so that
 * images can be compared by flicker. The current row of the list drives everything: advance and
 * reverse move it through step, the row change repaints the picture area, and eventFilter draws
 * that row's viewport. Rows and viewports are matched by index, so updateTool rebuilds the rows
 * when a link, a title or the set of viewports changes. Timed blinking loops through start,
 * timeout and advance, and timerOn decides whether an expired timer still counts.
 */
#include "BlinkTool.h"

#include <QAction>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "FileName.h"
#include "MainWindow.h"
#include "MdiCubeViewport.h"
#include "SettingsFile.h"
#include "SplitterState.h"

namespace Tavi {
  namespace {
    //! The row pictures, loaded on first use and shared by every blink tool.
    const QIcon &rowIcon(bool linked) {
      // Function-level statics are built on the first call, by which time the tool's widgets, and
      // so the application object, exist.
      static const QIcon linkedIcon(FileName("$base/icons/linked.png").expanded());
      static const QIcon unlinkedIcon(FileName("$base/icons/unlinked.png").expanded());
      return linked ? linkedIcon : unlinkedIcon;
    }

    //! The picture last drawn by any blink window, drawn again while no row is current.
    QPixmap &lastPixmap() {
      // Qt requires a QGuiApplication before a QPixmap is made, which a static at namespace level
      // could not promise. It starts as a null pixmap.
      static QPixmap pixmap;
      return pixmap;
    }

    // Empty without a workspace or a viewport list, so callers need just a bounds check on the
    // row. The vector is returned by value, so a change to the workspace's own list does not
    // disturb a loop running over this one.
    QVector<MdiCubeViewport *> viewports(const Tool &tool) {
      if (!tool.workspace() || !tool.cubeViewportList()) return {};
      return *tool.cubeViewportList();
    }
  }


  BlinkTool::BlinkTool(QWidget *parent) : Tool(parent), timerOn(false) {
    blinkWindow = new QDialog(parent);
    blinkWindow->setWindowTitle("Blink Comparator");
    blinkWindow->setSizeGripEnabled(true);

    // A plain widget with no paint code of its own: eventFilter draws into it. The filled
    // background is what shows around a picture smaller than the area.
    blinkWidget = new QWidget(blinkWindow);
    blinkWidget->setMinimumSize(492, 492);
    blinkWidget->setBackgroundRole(QPalette::Shadow);
    blinkWidget->setAutoFillBackground(true);

    listWidget = new QListWidget(blinkWindow);
    listWidget->setMinimumHeight(100);
    connect(listWidget, &QListWidget::itemActivated, this, &BlinkTool::toggleLink);
    connect(listWidget, &QListWidget::currentRowChanged, this, &BlinkTool::updateWindow);

    splitter = new QSplitter(Qt::Vertical, blinkWindow);
    splitter->addWidget(blinkWidget);
    splitter->addWidget(listWidget);
    splitter->setChildrenCollapsible(false);
    // Extra height goes to the list, not to the picture area, when the window grows.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);

    QWidget *buttons = new QWidget(blinkWindow);
    QVBoxLayout *layout = new QVBoxLayout(blinkWindow);
    layout->addWidget(splitter, 1);
    layout->addWidget(buttons, 0);

    // Builds one tool button and ties its released signal to a slot of this tool. An empty key
    // sequence means no shortcut, as for Stop and Start.
    auto button = [&](const QString &icon, const QKeySequence &key, const QString &tip,
                      const QString &help, void (BlinkTool::*slot)()) {
      QToolButton *b = new QToolButton(buttons);
      b->setIcon(QPixmap(toolIconDir() + icon));
      b->setIconSize(QSize(22, 22));
      if (!key.isEmpty()) b->setShortcut(key);
      b->setToolTip(tip);
      b->setWhatsThis(help);
      connect(b, &QToolButton::released, this, slot);
      return b;
    };
    QToolButton *previous = button(
        "/blinkReverse.png", Qt::CTRL + Qt::Key_Delete, "Previous",
        "<b>Function:</b> Show previous linked viewport and stop       automatic timed blinking "
        "      <p><b>Shortcut:</b> Ctrl+Delete</p>",
        &BlinkTool::reverse);
    QToolButton *stopButton = button("/blinkStop.png", QKeySequence(), "Stop",
                                     "<b>Function:</b> Stop automatic timed blinking",
                                     &BlinkTool::stop);
    QToolButton *startButton =
        button("/blinkStart.png", QKeySequence(), "Start",
               "<b>Function:</b> Start automatic timed blinking.  Cycles            through "
               "linked viewports at variable rate",
               &BlinkTool::start);
    QToolButton *next = button(
        "/blinkAdvance.png", Qt::Key_Delete, "Next",
        "<b>Function:</b> Show next linked viewport and stop       automatic timed blinking     "
        "  <p><b>Shortcut:</b> Delete</p>",
        &BlinkTool::advance);

    timeBox = new QDoubleSpinBox(buttons);
    timeBox->setMinimum(0.1);
    timeBox->setMaximum(5);
    timeBox->setDecimals(1);
    timeBox->setSingleStep(0.1);
    timeBox->setValue(0.5);
    timeBox->setToolTip("iTime Delay");
    // The limits in the help text come from the box itself, so the range has to be set before this
    // line.
    timeBox->setWhatsThis("<b>Function:</b> Change automatic blink rate between " +
                          QString::number(timeBox->minimum()) + " and " +
                          QString::number(timeBox->maximum()) + " seconds");

    QPushButton *close = new QPushButton("Close", buttons);
    // Push buttons in a dialog are auto-default unless told otherwise, and Return, which can also
    // activate a list row, could then press Close.
    close->setDefault(false);
    close->setAutoDefault(false);
    connect(close, &QPushButton::released, blinkWindow, &QDialog::hide);
    connect(close, &QPushButton::released, this, &BlinkTool::stop);

    QHBoxLayout *row = new QHBoxLayout(buttons);
    row->addWidget(previous);
    row->addWidget(stopButton);
    row->addWidget(startButton);
    row->addWidget(next);
    row->addWidget(timeBox);
    row->addStretch();
    row->addWidget(close);

    blinkAction = new QAction(parent);
    blinkAction->setShortcut(Qt::Key_K);
    blinkAction->setText("&Blink ...");
    blinkAction->setIcon(QPixmap(toolIconDir() + "/blink.png"));
    blinkAction->setToolTip("Blink");
    blinkAction->setWhatsThis("<b>Function:</b> Opens a blink comparator for linked viewports. "
                              "       <p><b>Shortcut:</b>K</p>");
    blinkAction->setEnabled(false);
    connect(blinkAction, &QAction::triggered, blinkWindow, &QDialog::show);

    timer = new QTimer(this);
    // A single shot lets each step pick up the delay the box holds at that moment; a repeating
    // timer would keep the interval it was started with.
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &BlinkTool::timeout);

    // Needs the window, the splitter and the delay box, so it comes after all of them are built.
    // The event filter follows it, so that no hide event can write the settings before the stored
    // ones have been read.
    readSettings();
    blinkWidget->installEventFilter(this);
  }


  QString BlinkTool::menuName() const {
    return "&Options";
  }


  void BlinkTool::addTo(QMenu *menu) {
    menu->addAction(blinkAction);
  }


  void BlinkTool::addToPermanent(QToolBar *toolBar) {
    toolBar->addAction(blinkAction);
  }


  void BlinkTool::updateTool() {
    const QVector<MdiCubeViewport *> list = viewports(*this);
    // Rebuilding the list moves the current row; the picture shown stays until a row is chosen.
    listWidget->clear();
    for (MdiCubeViewport *vp : list) {
      // This method runs many times for the same viewport, and connect adds a further connection
      // on each call. Dropping the old ones first keeps it at one rebuild per signal.
      disconnect(vp, &MdiCubeViewport::linkChanging, this, &BlinkTool::updateTool);
      disconnect(vp, &CubeViewport::windowTitleChanged, this, &BlinkTool::updateTool);
      disconnect(vp, &QObject::destroyed, this, &BlinkTool::updateTool);
      const QString title = vp->parentWidget() ? vp->parentWidget()->windowTitle() : QString();
      listWidget->addItem(new QListWidgetItem(rowIcon(vp->isLinked()), title));
      connect(vp, &MdiCubeViewport::linkChanging, this, &BlinkTool::updateTool);
      connect(vp, &CubeViewport::windowTitleChanged, this, &BlinkTool::updateTool);
      // A viewport closed while another stays active changes no active viewport, so
      // nothing else rebuilds the rows; the rebuild waits until its window is gone.
      connect(vp, &QObject::destroyed, this, &BlinkTool::updateTool, Qt::QueuedConnection);
    }
    // The action needs an active viewport and at least two viewports in the workspace. Linked ones
    // are not counted here, so the window can be opened first and the rows linked in it.
    blinkAction->setEnabled(cubeViewport() != nullptr && list.size() > 1);
  }


  void BlinkTool::toggleLink(QListWidgetItem *item) {
    const int row = listWidget->row(item);
    const QVector<MdiCubeViewport *> list = viewports(*this);
    // The row comes from the list widget and the viewport from the workspace, so the index is
    // checked against the latter before use.
    if (row < 0 || row >= list.size()) return;
    list[row]->setLinked(!list[row]->isLinked());
  }


  void BlinkTool::step(int from, int step) {
    const QVector<MdiCubeViewport *> list = viewports(*this);
    const int n = list.size();
    // The list and the rows are rebuilt together; rows beyond the list are never chosen.
    const int rows = std::min(n, listWidget->count());
    // The start may lie outside the rows: advance passes the row count when the last row is
    // current, and reverse passes -2 when no row is. The wrap tests therefore run before the row
    // is used as an index.
    int row = from;
    // n passes are enough to look at each row once, the starting one included, so the loop ends
    // even when nothing is linked. With three rows, only row 0 linked and current, advance looks
    // at 1, at 2, then wraps from 3 to 0 and stays there.
    for (int i = 0; i < n && rows > 0; ++i) {
      if (row >= rows) row = 0;
      if (row < 0) row = rows - 1;
      if (list[row]->isLinked()) {
        listWidget->setCurrentRow(row);
        listWidget->scrollToItem(listWidget->item(row));
        return;
      }
      row += step;
    }
  }


  void BlinkTool::advance() {
    // A step by hand ends timed blinking. The timeout slot also comes through here and starts the
    // chain again afterwards.
    timerOn = false;
    const int current = listWidget->currentRow();
    step(current < 0 ? 0 : current + 1, 1);
  }


  void BlinkTool::reverse() {
    timerOn = false;
    step(listWidget->currentRow() - 1, -1);
  }


  void BlinkTool::start() {
    // A second Start while blinking must not restart the delay that is already running.
    if (timerOn) return;
    timerOn = true;
    timer->start(int(timeBox->value() * 1000));
  }


  void BlinkTool::stop() {
    // The timer itself keeps running; its timeout sees the flag cleared and does nothing.
    timerOn = false;
  }


  void BlinkTool::timeout() {
    if (!timerOn) return;
    // advance clears timerOn, so it has to come before start, which returns at once while the flag
    // is set. In the other order the chain would end after one step.
    advance();
    start();
  }


  void BlinkTool::updateWindow() {
    blinkWidget->repaint();
  }


  void BlinkTool::centre(QSize pixmapSize, QSize areaSize, QPoint &source, QPoint &target) {
    // Each axis is handled alone. A picture 600 wide in an area 492 wide gives dx = 108: reading
    // starts at 54 and drawing at 0. One 300 wide gives dx = -192: reading starts at 0 and drawing
    // at 96.
    const int dx = pixmapSize.width() - areaSize.width();
    const int dy = pixmapSize.height() - areaSize.height();
    source = QPoint(dx >= 0 ? dx / 2 : 0, dy >= 0 ? dy / 2 : 0);
    target = QPoint(dx >= 0 ? 0 : (-dx) / 2, dy >= 0 ? 0 : (-dy) / 2);
  }


  bool BlinkTool::eventFilter(QObject *watched, QEvent *event) {
    if (watched != blinkWidget) return false;
    if (event->type() == QEvent::Hide) {
      // Hiding the dialog hides this child too, so the settings are stored whichever way the
      // window is closed.
      writeSettings();
      return false;
    }
    if (event->type() != QEvent::Paint) return false;

    const int row = listWidget->currentRow();
    const QVector<MdiCubeViewport *> list = viewports(*this);
    // A deep copy, so the picture outlives later redraws of the viewport and even the viewport
    // itself.
    if (row >= 0 && row < list.size()) lastPixmap() = list[row]->pixmap().copy();
    const QPixmap &pixmap = lastPixmap();
    QPoint source, target;
    centre(pixmap.size(), blinkWidget->size(), source, target);
    QPainter painter(blinkWidget);
    painter.drawPixmap(target, pixmap, QRect(source, pixmap.size()));
    // True ends the handling of the paint event here; the widget's own paintEvent is not called.
    return true;
  }


  void BlinkTool::readSettings() {
    QSettings settings(SettingsFile::checked(MainWindow::settingsFileName("BlinkTool")),
                       QSettings::NativeFormat);
    const double rate = settings.value("rate", 0.5).toDouble();
    // The geometry goes first because the position and size stored separately are applied after it
    // and take precedence.
    blinkWindow->restoreGeometry(settings.value("geom").toByteArray());
    SplitterState::restore(*splitter, settings.value("splitterState").toByteArray());
    const QPoint pos = settings.value("pos", QPoint(0, 0)).toPoint();
    // A stored (0, 0) is what a window never placed reports; it is no place to put it.
    if (pos != QPoint(0, 0)) blinkWindow->move(pos);
    blinkWindow->resize(settings.value("size", QSize(492, 492)).toSize());
    // The box clamps the value, so a stored rate outside 0.1 to 5 seconds ends up at the nearer
    // limit.
    timeBox->setValue(rate);
  }


  void BlinkTool::writeSettings() {
    QSettings settings(SettingsFile::checked(MainWindow::settingsFileName("BlinkTool")),
                       QSettings::NativeFormat);
    settings.setValue("rate", timeBox->value());
    settings.setValue("size", blinkWindow->size());
    settings.setValue("pos", blinkWindow->pos());
    settings.setValue("geom", blinkWindow->saveGeometry());
    settings.setValue("splitterState", splitter->saveState());
  }
}
