/*
 * Turns a left-button drag in the active viewport into a shadow length and a feature height. A
 * press fixes the start and the sun's direction, each move replaces the end and recomputes
 * everything, and the release does so a last time. The ends are kept in cube coordinates, with
 * Null meaning unset, and endsSet() gates both the calculation and the drawing. Results sit in
 * members that the page's text field and the table's last row read, so they must be computed
 * before either is refreshed. Clearing goes through reinitialize(), also when the calculation
 * throws.
 */
#include "SunShadowTool.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPen>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>

#include "Camera.h"
#include "Cube.h"
#include "FileName.h"
#include "IException.h"
#include "IString.h"
#include "Latitude.h"
#include "Longitude.h"
#include "MdiCubeViewport.h"
#include "NaifStatus.h"
#include "NaifToolkit.h"
#include "SpecialPixel.h"
#include "TableMainWindow.h"
#include "ToolActions.h"
#include "ToolPad.h"

namespace Tavi {
  namespace {
    // Keeps six significant digits, not six decimals: 12.3456789 becomes "12.3457" and 1234567
    // becomes "1.23457e+06".
    QString number(double value) {
      return QString::number(value, 'g', 6);
    }
  }


  // The table window is made here rather than with the page, because the mouse handlers and the
  // page's Table button use m_tableWin without a null check. Presses are ignored until
  // updateTool() has found a camera, since m_enabled starts false.
  SunShadowTool::SunShadowTool(QWidget *parent)
      : Tool(parent), m_startSamp(Null), m_startLine(Null), m_endSamp(Null), m_endLine(Null),
        m_enabled(false), m_tracking(false) {
    m_tableWin = new TableMainWindow("Sun Shadow Measurements", parent);
    m_tableWin->setTrackListItems(true);
    // updateRow() addresses columns by number and counts each colon-separated heading as one:
    // Ground Range takes 2 to 5 and Pixel Range 6 to 9, which puts Path at 16 and FileName at 17.
    // Adding, removing or reordering an entry means renumbering there.
    const struct {
      bool on;
      const char *heading;
      const char *entry;
      const char *tip;
    } columns[] = {
        {false, "Feature\nName", "Feature Name", ""},
        {false, "Feature\nType", "Feature Type", ""},
        {true, "Start\nLatitude:Start\nLongitude:End\nLatitude:End\nLongitude", "Ground Range",
         "Start Latitude/Longitude to End Latitude/Longitude"},
        {false, "Start\nSample:Start\nLine:End\nSample:End\nLine", "Pixel Range",
         "Start Sample/Line to End Sample/Line"},
        {true, "Shadow Length\n(km)", "Shadow Length (km)", ""},
        {true, "Shadow Length\n(m)", "Shadow Length (m)", ""},
        {true, "Shadow Height\n(km)", "Shadow Height (km)", ""},
        {true, "Shadow Height\n(m)", "Shadow Height (m)", ""},
        {true, "Incidence Angle\n(degrees)", "Incidence Angle (degrees)", ""},
        {true, "Incidence Angle\n(radians)", "Incidence Angle (radians)", ""},
        {false, "Path", "Path", ""},
        {false, "FileName", "FileName", ""},
        {false, "Notes", "Notes", ""},
    };
    for (const auto &column : columns) {
      m_tableWin->addToTable(column.on, column.heading, column.entry, -1, Qt::Horizontal,
                             column.tip);
    }
    m_tableWin->setStatusMessage("Click, Drag, and Release to Measure a Line");
    // The ends are coordinates in one cube, so they mean nothing once another viewport becomes the
    // current one.
    connect(this, &Tool::viewportChanged, this, &SunShadowTool::reinitialize);
  }


  // Deliberately adds no menu entry; the tool is offered through its tool pad button.
  void SunShadowTool::addTo(QMenu *) {
  }


  QAction *SunShadowTool::toolPadAction(ToolPad *pad) {
    return toolPadButton(pad, toolIconDir() + "/sunshadow.png", "Sun Shadow (U)", Qt::Key_U,
                         "<b>Function:</b> Calculate heights or depths of features in the active "
                         "viewport given the measurement of a shadow. The shadow measurement "
                         "should originate from the top of the feature and end when the shadow "
                         "ends.\n<p><b>Shortcut:</b> U</p> ");
  }


  // Every widget hangs off the page and is destroyed with it. The three that other methods need
  // are held in QPointers, which then turn null, so those methods test them before use.
  QWidget *SunShadowTool::createToolBarWidget(QStackedWidget *parent) {
    QWidget *page = new QWidget(parent);
    QHBoxLayout *layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);

    m_drawInSunDirection = new QCheckBox("Draw in Sun Direction", page);
    m_drawInSunDirection->setChecked(true);
    layout->addWidget(m_drawInSunDirection);

    m_shadowHeightEdit = new QLineEdit(page);
    m_shadowHeightEdit->setMaxLength(12);
    m_shadowHeightEdit->setReadOnly(true);
    m_shadowHeightEdit->setToolTip("Shadow Height");
    m_shadowHeightEdit->setWhatsThis(
        "<b>Function: </b> Shows the height of the shadow drawn on the image.");
    layout->addWidget(m_shadowHeightEdit);

    m_unitsComboBox = new QComboBox(page);
    m_unitsComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The item data, not the text or the index, is what updateShadowHeightEdit() reads: 1 selects
    // kilometers, anything else meters.
    m_unitsComboBox->addItem("Meters", 0);
    m_unitsComboBox->addItem("Kilometers", 1);
    m_unitsComboBox->setCurrentIndex(0);
    // The signal comes from a choice by the user, not from setCurrentIndex(). The stored height is
    // merely shown again in the new unit; nothing is measured anew.
    connect(m_unitsComboBox, qOverload<int>(&QComboBox::activated), this,
            &SunShadowTool::updateShadowHeightEdit);
    layout->addWidget(m_unitsComboBox);

    QToolButton *table = new QToolButton(page);
    table->setText("Table");
    table->setToolTip("Record Measurement Data in Table");
    table->setShortcut(Qt::CTRL + Qt::Key_M);
    table->setWhatsThis("<b>Function:</b> This button will bring up a table that will record the "
                        "starting and ending points of the line, along with the calculated values "
                        "for the two points on the image. To measure a shadow, click on the first "
                        "point and releasing the mouse at the second point.\n<p><b>Shortcut:</b>  "
                        "CTRL+M</p>");
    // Qt runs these in the order they were connected, so the window is shown and its columns
    // synced before it is raised.
    connect(table, &QToolButton::clicked, m_tableWin, &TableMainWindow::showTable);
    connect(table, &QToolButton::clicked, m_tableWin, &TableMainWindow::syncColumns);
    connect(table, &QToolButton::clicked, m_tableWin, &QWidget::raise);
    layout->addWidget(table);

    layout->addStretch(1);
    return page;
  }


  // Starts from disabled, so that no viewport, no camera and a camera that throws all end the same
  // way. The widgets may not exist yet, hence the null checks.
  void SunShadowTool::updateTool() {
    m_enabled = false;
    if (MdiCubeViewport *viewport = cubeViewport()) {
      try {
        m_enabled = viewport->cube()->camera() != nullptr;
      }
      catch (IException &) {
        // A cube whose camera cannot be made has none for this tool.
      }
    }
    if (m_shadowHeightEdit) m_shadowHeightEdit->setEnabled(m_enabled);
    if (m_unitsComboBox) m_unitsComboBox->setEnabled(m_enabled);
    updateShadowHeightEdit();
  }


  // Draws in the current viewport alone, and not before the first move has set an end. The ends
  // are mapped to the screen on each paint, so the line stays on the same pixels of the cube when
  // the view is zoomed or scrolled.
  void SunShadowTool::paintViewport(MdiCubeViewport *vp, QPainter *painter) {
    if (vp != cubeViewport() || !endsSet()) return;
    int startX = 0, startY = 0, endX = 0, endY = 0;
    vp->cubeToViewport(m_startSamp, m_startLine, startX, startY);
    vp->cubeToViewport(m_endSamp, m_endLine, endX, endY);
    // The painter is shared with the other tools.
    painter->save();
    painter->setPen(QPen(Qt::red));
    painter->drawLine(startX, startY, endX, endY);
    painter->restore();
  }


  void SunShadowTool::mouseButtonPress(QPoint p, Qt::MouseButton s) {
    Tool::mouseButtonPress(p, s);
    if (!m_enabled || s != Qt::LeftButton) return;
    // Each press opens a fresh last row. As mouseMove() writes to the last row, this is what keeps
    // the previous measurement from being overwritten.
    if (m_tableWin->isVisible()) addRow();
    reinitialize();

    MdiCubeViewport *viewport = cubeViewport();
    viewport->viewportToCube(p.x(), p.y(), m_startSamp, m_startLine);
    Camera *camera = viewport->cube()->camera();
    // A start the camera cannot place on the surface is set back to Null, so endsSet() stays false
    // and moves are ignored until the next press.
    if (camera->SetImage(m_startSamp, m_startLine)) {
      m_tracking = true;
      // Taken once, at the start point, and kept for the whole drag, so the line does not swing as
      // the end moves.
      m_direction = Angle(camera->SunAzimuth(), Angle::Degrees);
    }
    else {
      m_tracking = false;
      m_startSamp = Null;
      m_startLine = Null;
    }
    viewport->viewport()->update();
  }


  // Also called by mouseButtonRelease() for the final position. The end is settled first, then the
  // results, then the table row, as each step reads what the one before it stored.
  void SunShadowTool::mouseMove(QPoint p) {
    if (!m_tracking || !m_direction.isValid()) return;
    MdiCubeViewport *viewport = cubeViewport();
    viewport->viewportToCube(p.x(), p.y(), m_endSamp, m_endLine);
    if (m_drawInSunDirection && m_drawInSunDirection->isChecked()) {
      // Replaces the mouse position by a point on the sun's line, so the measured end can lie away
      // from the cursor.
      const QPointF end = sunDirectionEnd(m_direction, QPointF(m_startSamp, m_startLine),
                                          QPointF(m_endSamp, m_endLine));
      m_endSamp = end.x();
      m_endLine = end.y();
    }
    recalculateShadowHeight();
    const int rows = m_tableWin->table()->rowCount();
    // The row count is checked here because an empty table would give row -1; updateRow() itself
    // skips a hidden window.
    if (rows >= 1) updateRow(rows - 1);
    viewport->viewport()->update();
  }


  void SunShadowTool::mouseButtonRelease(QPoint p, Qt::MouseButton s) {
    Tool::mouseButtonRelease(p, s);
    // Must come before tracking is switched off, or mouseMove() would return at once and the end
    // would stay at the last move.
    if (s == Qt::LeftButton && m_tracking) mouseMove(p);
    m_tracking = false;
  }


  // An invalid height empties the field, so a cleared measurement does not read as zero.
  void SunShadowTool::updateShadowHeightEdit() {
    if (!m_shadowHeightEdit) return;
    if (!m_shadowHeight.isValid()) {
      m_shadowHeightEdit->setText("");
      return;
    }
    const bool kilometers = m_unitsComboBox && m_unitsComboBox->currentData().toInt() == 1;
    // The field's 12 characters cut a longer text.
    m_shadowHeightEdit->setText(
        toString(kilometers ? m_shadowHeight.kilometers() : m_shadowHeight.meters(), 14));
  }


  // Default-built values count as invalid, which the field shows as blank and the table as "N/A".
  // The ends must be Null before the last call: recalculateShadowHeight() then skips the
  // calculation and just refreshes the field, so being called from its catch block cannot loop.
  void SunShadowTool::reinitialize() {
    m_startSamp = Null;
    m_startLine = Null;
    m_endSamp = Null;
    m_endLine = Null;
    m_shadowHeight = Displacement();
    m_shadowLength = Distance();
    m_startSurfacePoint = SurfacePoint();
    m_endSurfacePoint = SurfacePoint();
    m_incidenceAngle = Angle();
    recalculateShadowHeight();
  }


  bool SunShadowTool::endsSet() const {
    return m_startSamp != Null && m_startLine != Null && m_endSamp != Null && m_endLine != Null;
  }


  void SunShadowTool::recalculateShadowHeight() {
    if (endsSet()) {
      try {
        computeShadowHeight();
      }
      catch (IException &) {
        reinitialize();
        // reinitialize() has already refreshed the field on its way through this method.
        return;
      }
    }
    updateShadowHeightEdit();
  }


  // Needs both ends set and a current viewport whose cube has a camera. The camera holds the state
  // of its latest SetImage(), so each point must be read before the camera is moved to the next
  // one.
  void SunShadowTool::computeShadowHeight() {
    Cube *cube = cubeViewport()->cube();
    const FileName file(cube->fileName());
    // Stored ahead of the early returns, so a row names its cube even when a point misses the
    // surface.
    m_path = file.path();
    m_fileName = file.name();

    Camera *camera = cube->camera();
    if (!camera->SetImage(m_startSamp, m_startLine)) return;
    m_startSurfacePoint = camera->GetSurfacePoint();

    double sun[3];
    camera->sunPosition(sun);
    Distance radii[3];
    camera->radii(radii);
    const double centre[3] = {0.0, 0.0, 0.0};
    double point[3];
    SpiceBoolean found = SPICEFALSE;
    // The ray starts at the body's centre, the origin, and the sun's position serves as its
    // direction, so its length has no effect. The radii are the ellipsoid's semi-axes in
    // kilometers.
    surfpt_c(centre, sun, radii[0].kilometers(), radii[1].kilometers(), radii[2].kilometers(),
             point, &found);
    NaifStatus::CheckErrors();
    if (!found) return;

    if (!camera->SetImage(m_endSamp, m_endLine)) return;
    m_endSurfacePoint = camera->GetSurfacePoint();
    // Belongs to the shadow's end, because that was the last SetImage(); reading it earlier would
    // give the angle at the start.
    m_incidenceAngle = Angle(camera->IncidenceAngle(), Angle::Degrees);

    const double dx = m_startSurfacePoint.GetX().meters() - m_endSurfacePoint.GetX().meters();
    const double dy = m_startSurfacePoint.GetY().meters() - m_endSurfacePoint.GetY().meters();
    const double dz = m_startSurfacePoint.GetZ().meters() - m_endSurfacePoint.GetZ().meters();
    // A straight chord between the points, not an arc along the surface: differences of 3, 4 and
    // 12 meters give 13.
    m_shadowLength = Distance(std::sqrt(dx * dx + dy * dy + dz * dz), Distance::Meters);
    m_shadowHeight = shadowHeight(m_incidenceAngle, m_shadowLength);
  }


  QPointF SunShadowTool::sunDirectionEnd(const Angle &direction, const QPointF &start,
                                         const QPointF &mouse) {
    // Straight down the image lines, where the tangent has no value.
    if (direction == Angle(90.0, Angle::Degrees) || direction == Angle(270.0, Angle::Degrees)) {
      return QPointF(start.x(), mouse.y());
    }
    // The mouse's sample picks the point and its line is ignored. With start (100, 200), direction
    // 45 degrees and the mouse at (150, 900), the end is (150, 250); at 135 degrees it is (150,
    // 150).
    return QPointF(mouse.x(), start.y() + std::tan(direction.radians()) * (mouse.x() - start.x()));
  }


  Displacement SunShadowTool::shadowHeight(const Angle &incidence, const Distance &length) {
    // At 60 degrees incidence the sun stands 30 degrees high, and a 1000 m shadow gives about 577
    // m. At 100 degrees the elevation is -10 and the result about -176 m.
    const Angle elevation = Angle(90.0, Angle::Degrees) - incidence;
    return Displacement(std::tan(elevation.radians()) * length.meters(), Displacement::Meters);
  }


  void SunShadowTool::addRow() {
    QTableWidget *table = m_tableWin->table();
    const int row = table->rowCount();
    table->insertRow(row);
    for (int column = 0; column < table->columnCount(); column++) {
      // A new row has no items, and scrollToItem() below needs one in column 0. The table owns the
      // items it is given.
      table->setItem(row, column, new QTableWidgetItem(""));
    }
    table->scrollToItem(table->item(row, 0), QAbstractItemView::PositionAtBottom);
  }


  void SunShadowTool::updateRow(int row) {
    QTableWidget *table = m_tableWin->table();
    if (row >= table->rowCount() || !m_tableWin->isVisible()) return;
    auto write = [table, row](int column, const QString &text) {
      if (!table->item(row, column)) table->setItem(row, column, new QTableWidgetItem);
      table->item(row, column)->setText(text);
    };
    // Blanks the whole row first, so columns that get no value below, such as Feature Name and
    // Notes, end up empty.
    for (int column = 0; column < table->columnCount(); column++) write(column, "");

    // Fills two neighbouring columns from one validity test, so a pair is either two numbers or
    // "N/A" twice.
    auto pair = [&](int column, bool valid, double first, double second) {
      write(column, valid ? number(first) : "N/A");
      write(column + 1, valid ? number(second) : "N/A");
    };
    pair(2, m_startSurfacePoint.Valid(), m_startSurfacePoint.GetLatitude().degrees(),
         m_startSurfacePoint.GetLongitude().degrees());
    pair(4, m_endSurfacePoint.Valid(), m_endSurfacePoint.GetLatitude().degrees(),
         m_endSurfacePoint.GetLongitude().degrees());
    pair(6, m_startSamp != Null && m_startLine != Null, m_startSamp, m_startLine);
    pair(8, m_endSamp != Null && m_endLine != Null, m_endSamp, m_endLine);
    pair(10, m_shadowLength.isValid(), m_shadowLength.kilometers(), m_shadowLength.meters());
    pair(12, m_shadowHeight.isValid(), m_shadowHeight.kilometers(), m_shadowHeight.meters());
    pair(14, m_incidenceAngle.isValid(), m_incidenceAngle.degrees(), m_incidenceAngle.radians());
    write(16, m_path);
    write(17, m_fileName);
  }
}
