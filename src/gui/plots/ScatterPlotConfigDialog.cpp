/*
 * Lets the user pick two cube bands of equal size, with bin counts and an optional visible range,
 * as input for a scatter plot. The cubes on offer come from the workspace's viewports. Opening or
 * closing a viewport schedules a refresh for the next turn of the event loop, while edits refresh
 * at once. refreshWidgetStates() works from x to y: the x cube determines which y cubes are
 * listed, and both decide whether Create is enabled. After the dialog is accepted, its getters
 * compute their answers from the widgets and the viewports as they are then.
 */
#include "ScatterPlotConfigDialog.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include "Cube.h"
#include "DialogGrid.h"
#include "FileName.h"
#include "MdiCubeViewport.h"
#include "Workspace.h"

namespace Tavi {
  namespace {
    // The cube is stored as a void pointer and must be read back as one. It may belong to a cube
    // that is already gone, so it can be compared but must not be followed until synchronise() has
    // dropped stale items.
    Cube *itemCube(const QComboBox *combo, int index) {
      return static_cast<Cube *>(combo->itemData(index).value<void *>());
    }

    // Keeps the items' order, so a position in this list is also an index into the combo box;
    // select() relies on that.
    QList<Cube *> comboCubes(const QComboBox *combo) {
      QList<Cube *> cubes;
      for (int i = 0; i < combo->count(); i++) cubes.append(itemCube(combo, i));
      return cubes;
    }

    //! Drops the items of cubes no longer shown and appends those newly shown, in order.
    void synchronise(QComboBox *combo, const QList<Cube *> &shown) {
      // Inside a refresh: the combo's own signals would start another one.
      const bool blocked = combo->blockSignals(true);
      // Runs backwards because removing an item shifts those after it, and a forward loop would
      // skip the next one.
      for (int i = combo->count() - 1; i >= 0; i--) {
        if (!shown.contains(itemCube(combo, i))) combo->removeItem(i);
      }
      // Read after the removals. Surviving items keep their places: a box with A and B, given C
      // and B, ends as B and C.
      const QList<Cube *> listed = comboCubes(combo);
      for (Cube *cube : ScatterPlotConfigDialog::removeFromList(shown, listed)) {
        combo->addItem(FileName(cube->fileName()).baseName(),
                       QVariant::fromValue(static_cast<void *>(cube)));
      }
      combo->blockSignals(blocked);
    }

    // A cube that is not listed leaves the choice as it is. The change emits the combo box's
    // signal unless the caller blocks it.
    void select(QComboBox *combo, Cube *cube) {
      const int index = comboCubes(combo).indexOf(cube);
      if (index >= 0) combo->setCurrentIndex(index);
    }

    QSpinBox *spinBox(int minimum, int maximum, int value) {
      QSpinBox *spin = new QSpinBox();
      // The range goes first: a new QSpinBox ends at 99, so a value of 512 set before it would be
      // cut to 99.
      spin->setRange(minimum, maximum);
      spin->setValue(value);
      return spin;
    }

    // Halves go up for negative numbers too: 2.5 becomes 3 and -2.5 becomes -2, where std::round
    // would give -3.
    int roundHalfUp(double value) {
      return int(std::floor(value + 0.5));
    }
  }


  ScatterPlotConfigDialog::ScatterPlotConfigDialog(MdiCubeViewport *activeViewport,
                                                   Workspace *workspace, QWidget *parent)
      : QDialog(parent), m_workspace(workspace), m_oldXAxisCube(nullptr),
        m_refreshScheduled(false) {
    setWindowTitle("Configure Scatter Plot");
    m_xAxisCubeCombo = new QComboBox();
    // A single band until refreshWidgetStates() knows the cube and raises the maximum.
    m_xAxisCubeBandSpinBox = spinBox(1, 1, 1);
    m_xAxisBinCountSpinBox = spinBox(8, 1048576, 512);
    m_useViewportRangesCheckBox = new QCheckBox();
    m_yAxisCubeCombo = new QComboBox();
    m_yAxisCubeBandSpinBox = spinBox(1, 1, 1);
    m_yAxisBinCountSpinBox = spinBox(8, 1048576, 512);

    QGridLayout *grid = new QGridLayout();
    DialogGrid form(grid);
    form.text("<h2>Create Scatter Plot</h2>", 0);
    form.text("Choose where to gather the scatter plot data from. The X and Y axes are a single "
           "band of a cube and must have the same dimensions",
           1);
    form.text("Choose X Input Data", 3);
    form.row("Cube", m_xAxisCubeCombo, 4);
    form.row("Cube Band", m_xAxisCubeBandSpinBox, 5);
    form.row("Bin Count (resolution)", m_xAxisBinCountSpinBox, 6);
    form.row("Use Viewport Visible Range", m_useViewportRangesCheckBox, 7);
    form.text("Choose Y Input Data", 8);
    form.row("Cube", m_yAxisCubeCombo, 9);
    form.row("Cube Band", m_yAxisCubeBandSpinBox, 10);
    form.row("Bin Count (resolution)", m_yAxisBinCountSpinBox, 11);

    QHBoxLayout *buttons = new QHBoxLayout();
    buttons->addStretch();
    m_createButton = new QPushButton(QIcon::fromTheme("window-new"), "Create");
    // accept() is virtual, so this reaches the override below with its last check, although the
    // base class is named.
    connect(m_createButton.data(), &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(m_createButton);
    QPushButton *cancel = new QPushButton(QIcon::fromTheme("window-close"), "Cancel");
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 12, 0, 1, 3);
    setLayout(grid);
    form.fitTexts(this);

    setTabOrder(m_xAxisCubeCombo, m_xAxisCubeBandSpinBox);
    setTabOrder(m_xAxisCubeBandSpinBox, m_xAxisBinCountSpinBox);
    setTabOrder(m_xAxisBinCountSpinBox, m_yAxisCubeCombo);
    setTabOrder(m_yAxisCubeCombo, m_yAxisCubeBandSpinBox);
    setTabOrder(m_yAxisCubeBandSpinBox, m_yAxisBinCountSpinBox);
    setTabOrder(m_yAxisBinCountSpinBox, m_createButton);
    setTabOrder(m_createButton, cancel);

    for (QComboBox *combo : {m_xAxisCubeCombo.data(), m_yAxisCubeCombo.data()}) {
      connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
              &ScatterPlotConfigDialog::refreshWidgetStates);
    }
    for (QSpinBox *spin : {m_xAxisCubeBandSpinBox.data(), m_xAxisBinCountSpinBox.data(),
                           m_yAxisCubeBandSpinBox.data(), m_yAxisBinCountSpinBox.data()}) {
      connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this,
              &ScatterPlotConfigDialog::refreshWidgetStates);
    }
    connect(m_useViewportRangesCheckBox.data(), &QCheckBox::stateChanged, this,
            &ScatterPlotConfigDialog::refreshWidgetStates);

    // Later viewports are caught by the signal, those already open by the loop.
    if (m_workspace) {
      connect(m_workspace.data(), &Workspace::cubeViewportAdded, this,
              &ScatterPlotConfigDialog::watch);
      for (MdiCubeViewport *viewport : *m_workspace->cubeViewportList()) watch(viewport);
    }

    // Runs at once and not through the timer, because the selections below need filled combo
    // boxes.
    refreshWidgetStates();
    if (activeViewport) {
      select(m_xAxisCubeCombo, activeViewport->cube());
      // The y list holds this cube by now, since choosing it as x has refreshed that list with the
      // cubes of its size.
      select(m_yAxisCubeCombo, activeViewport->cube());
      // The x band is 1, so band 2 gives a pair that differs. A cube with one band gets min(2, 1)
      // = 1, and Create stays off until something else is chosen.
      m_yAxisCubeBandSpinBox->setValue(std::min(2, m_yAxisCubeBandSpinBox->maximum()));
    }
  }


  ScatterPlotConfigDialog::~ScatterPlotConfigDialog() {
  }


  //! A viewport that opens or closes changes the cubes on offer once it has settled.
  void ScatterPlotConfigDialog::watch(MdiCubeViewport *viewport) {
    // destroyed() arrives while the viewport is being torn down, so the list of viewports is read
    // later, from the event loop.
    connect(viewport, &QObject::destroyed, this, &ScatterPlotConfigDialog::scheduleRefresh);
    scheduleRefresh();
  }


  // Gathers requests: five viewports closed in a row lead to one refresh. With the dialog as the
  // timer's context, nothing is called once the dialog is gone.
  void ScatterPlotConfigDialog::scheduleRefresh() {
    if (m_refreshScheduled) return;
    m_refreshScheduled = true;
    QTimer::singleShot(0, this, &ScatterPlotConfigDialog::refreshWidgetStates);
  }


  QList<Cube *> ScatterPlotConfigDialog::viewportCubes() const {
    QList<Cube *> cubes;
    if (!m_workspace) return cubes;
    for (MdiCubeViewport *viewport : *m_workspace->cubeViewportList()) {
      // A cube shown in two viewports is listed once, and viewports without a cube are passed
      // over.
      if (viewport->cube() && !cubes.contains(viewport->cube())) cubes.append(viewport->cube());
    }
    return cubes;
  }


  void ScatterPlotConfigDialog::refreshWidgetStates() {
    // Cleared first, so that a viewport change from here on can schedule a refresh again.
    m_refreshScheduled = false;
    const QList<Cube *> shown = viewportCubes();
    // Must come before xAxisCube() is used, as it removes the items whose cubes are gone; their
    // pointers would be followed below.
    synchronise(m_xAxisCubeCombo, shown);
    m_xAxisCubeBandSpinBox->setMinimum(1);

    Cube *xCube = xAxisCube();
    if (xCube) {
      m_xAxisCubeBandSpinBox->setEnabled(true);
      m_xAxisBinCountSpinBox->setEnabled(true);
      m_useViewportRangesCheckBox->setEnabled(true);
      m_yAxisCubeCombo->setEnabled(true);
      // Lowers the band if it is too high: band 7 becomes 3 for a cube with 3 bands. That emits
      // valueChanged and enters this method again, which ends there because the same maximum
      // changes nothing the second time.
      m_xAxisCubeBandSpinBox->setMaximum(xCube->bandCount());

      // The x cube always matches its own size, so this list has at least one entry.
      QList<Cube *> sameSize;
      for (Cube *cube : shown) {
        if (cube->sampleCount() == xCube->sampleCount() &&
            cube->lineCount() == xCube->lineCount()) {
          sameSize.append(cube);
        }
      }
      synchronise(m_yAxisCubeCombo, sameSize);
      // With the visible range in use the y cube cannot be changed; a choice made earlier stays as
      // it is.
      if (m_useViewportRangesCheckBox->isChecked()) m_yAxisCubeCombo->setEnabled(false);
      // Y follows x just when x changes. Doing so on every refresh would undo the user's own
      // choice of y at the next edit.
      if (xCube != m_oldXAxisCube) {
        m_oldXAxisCube = xCube;
        const bool blocked = m_yAxisCubeCombo->blockSignals(true);
        select(m_yAxisCubeCombo, xCube);
        m_yAxisCubeCombo->blockSignals(blocked);
      }

      m_yAxisCubeBandSpinBox->setMinimum(1);
      Cube *yCube = yAxisCube();
      m_yAxisCubeBandSpinBox->setEnabled(yCube != nullptr);
      m_yAxisBinCountSpinBox->setEnabled(yCube != nullptr);
      if (yCube) m_yAxisCubeBandSpinBox->setMaximum(yCube->bandCount());
    }
    else {
      // Also brings the band itself back to 1.
      m_xAxisCubeBandSpinBox->setMaximum(1);
      m_xAxisCubeBandSpinBox->setEnabled(false);
      m_xAxisBinCountSpinBox->setEnabled(false);
      m_useViewportRangesCheckBox->setEnabled(false);
      m_yAxisCubeCombo->setEnabled(false);
      // The y choice follows the x cube; with none it offers nothing.
      synchronise(m_yAxisCubeCombo, QList<Cube *>());
      m_yAxisCubeBandSpinBox->setMaximum(1);
      m_yAxisCubeBandSpinBox->setEnabled(false);
      m_yAxisBinCountSpinBox->setEnabled(false);
    }

    // Asked again here because both branches may have changed the y list.
    Cube *yCube = yAxisCube();
    // A band is not plotted against itself: band 1 twice from one cube is refused, while bands 1
    // and 2 of it, or band 1 of two cubes, are accepted.
    m_createButton->setEnabled(xCube && yCube &&
                               (xCube != yCube || xAxisCubeBand() != yAxisCubeBand()));
  }


  // A viewport may have closed with its refresh still waiting, so the choice is checked once more
  // and the dialog stays open if it no longer holds.
  void ScatterPlotConfigDialog::accept() {
    refreshWidgetStates();
    if (m_createButton->isEnabled()) QDialog::accept();
  }


  Cube *ScatterPlotConfigDialog::xAxisCube() const {
    const int index = m_xAxisCubeCombo->currentIndex();
    return index < 0 ? nullptr : itemCube(m_xAxisCubeCombo, index);
  }


  Cube *ScatterPlotConfigDialog::yAxisCube() const {
    const int index = m_yAxisCubeCombo->currentIndex();
    return index < 0 ? nullptr : itemCube(m_yAxisCubeCombo, index);
  }


  int ScatterPlotConfigDialog::xAxisCubeBand() const {
    return m_xAxisCubeBandSpinBox->value();
  }


  int ScatterPlotConfigDialog::yAxisCubeBand() const {
    return m_yAxisCubeBandSpinBox->value();
  }


  int ScatterPlotConfigDialog::xAxisBinCount() const {
    return m_xAxisBinCountSpinBox->value();
  }


  int ScatterPlotConfigDialog::yAxisBinCount() const {
    return m_yAxisBinCountSpinBox->value();
  }


  // If several viewports show the cube, the last one in the workspace's list is taken; null if
  // there is none.
  MdiCubeViewport *ScatterPlotConfigDialog::viewportOf(Cube *cube) const {
    MdiCubeViewport *found = nullptr;
    if (!m_workspace || !cube) return found;
    for (MdiCubeViewport *viewport : *m_workspace->cubeViewportList()) {
      if (viewport->cube() == cube) found = viewport;
    }
    return found;
  }


  MdiCubeViewport *ScatterPlotConfigDialog::xAxisCubeViewport() const {
    return viewportOf(xAxisCube());
  }


  MdiCubeViewport *ScatterPlotConfigDialog::yAxisCubeViewport() const {
    return viewportOf(yAxisCube());
  }


  QwtInterval ScatterPlotConfigDialog::sampleRange() const {
    return range(SampleRange);
  }


  QwtInterval ScatterPlotConfigDialog::lineRange() const {
    return range(LineRange);
  }


  // Without a cube the result is (0, -1), an interval Qwt treats as invalid. Without a viewport to
  // go by it is the whole cube, counted from 1, so 1000 samples give 1 to 1000.
  QwtInterval ScatterPlotConfigDialog::range(RangeType type) const {
    Cube *xCube = xAxisCube();
    if (!xCube) return QwtInterval(0, -1);
    MdiCubeViewport *viewport =
        m_useViewportRangesCheckBox->isChecked() ? xAxisCubeViewport() : nullptr;
    if (!viewport) {
      return QwtInterval(1, type == SampleRange ? xCube->sampleCount() : xCube->lineCount());
    }
    double startSample = 0.0, startLine = 0.0, endSample = 0.0, endLine = 0.0;
    QWidget *area = viewport->viewport();
    viewport->viewportToCube(0, 0, startSample, startLine);
    // The last visible pixel is at width - 1 and height - 1. Corners at samples 10.6 and 200.4
    // give the range 11 to 200.
    viewport->viewportToCube(area->width() - 1, area->height() - 1, endSample, endLine);
    return type == SampleRange ? QwtInterval(roundHalfUp(startSample), roundHalfUp(endSample))
                               : QwtInterval(roundHalfUp(startLine), roundHalfUp(endLine));
  }


  QSize ScatterPlotConfigDialog::sizeHint() const {
    const QSize natural = QDialog::sizeHint();
    // Asks for 30 percent more width than the layout needs: 400 becomes 520.
    return QSize(int(std::floor(natural.width() * 1.3 + 0.5)), natural.height());
  }


  // Works on copies, so the caller's lists stay unchanged, and keeps the order of what remains: A,
  // B, C without A and C leaves B.
  QList<Cube *> ScatterPlotConfigDialog::removeFromList(QList<Cube *> list,
                                                        QList<Cube *> cubesToRemove) {
    for (Cube *cube : cubesToRemove) list.removeAll(cube);
    return list;
  }
}
