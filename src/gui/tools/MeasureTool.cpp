/*
 * Measures the figure drawn with the rubber band and records the result in a table.
 * rubberBandComplete starts a measurement: updateMeasure picks the rows, updateDist measures one
 * viewport into the shared member fields, and updateDistEdit, updateRow and updateRows turn the
 * results into text. A linked viewport is measured with the same vertices into a row of its own.
 * Null in a field means not measured and appears as N/A. The tool bar widgets exist only after
 * createToolBarWidget, so methods that can run earlier test their pointers first.
 */
#include "MeasureTool.h"

#include <cmath>
#include <memory>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>

#include <geos/geom/Geometry.h>
#include <geos/geom/Point.h>

#include "Angle.h"
#include "Camera.h"
#include "Cube.h"
#include "Distance.h"
#include "FileName.h"
#include "Latitude.h"
#include "Longitude.h"
#include "MdiCubeViewport.h"
#include "Projection.h"
#include "RingPlaneProjection.h"
#include "RubberBandComboBox.h"
#include "RubberBandTool.h"
#include "ShapeModel.h"
#include "SpecialPixel.h"
#include "SurfacePoint.h"
#include "TProjection.h"
#include "TableMainWindow.h"
#include "Target.h"
#include "ToolActions.h"
#include "ToolPad.h"
#include "Workspace.h"

namespace Tavi {
  namespace {
    //! At most this many segments of a segmented line are recorded.
    const int MaxSegments = 75;

    //! The table's columns, in the order the window gets them.
    enum Column {
      // These values are used as the table's real column indexes, so they must follow the order of
      // the addToTable calls in the constructor. A heading with colons there yields one column per
      // part: the Ground Range call makes columns 2 to 5 and the Pixel Range call 6 to 9. Adding
      // or moving a column means changing both places.
      FeatureName = 0,
      FeatureType = 1,
      StartLat = 2,
      StartLon = 3,
      EndLat = 4,
      EndLon = 5,
      StartSamp = 6,
      StartLine = 7,
      EndSamp = 8,
      EndLine = 9,
      KmDist = 10,
      MDist = 11,
      PixDist = 12,
      DegAngle = 13,
      RadAngle = 14,
      KmArea = 15,
      MArea = 16,
      PixArea = 17,
      SegmentsSum = 18,
      SegmentNumber = 19,
      Path = 20,
      // Named apart from the class FileName, which updateDist uses in this namespace.
      FileNameColumn = 21,
      Notes = 22,
      ColumnCount = 23
    };

    // Six significant digits: 12.3456789 becomes 12.3457 and 1234567 becomes 1.23457e+06.
    QString number(double value) {
      return QString::number(value, 'g', 6);
    }

    QString numberOrNa(double value) {
      return IsNullPixel(value) ? QString("N/A") : number(value);
    }

    bool isLine(RubberBandTool::RubberBandMode mode) {
      return mode == RubberBandTool::LineMode || mode == RubberBandTool::SegmentedLineMode;
    }

    bool isArea(RubberBandTool::RubberBandMode mode) {
      return !isLine(mode) && mode != RubberBandTool::AngleMode;
    }

    //! A sum with a Null term is Null.
    double sum(const QList<double> &values, int count) {
      double total = 0.0;
      for (int i = 0; i < count; i++) {
        // Null is itself a double, so adding to it could give a number that IsNullPixel no longer
        // recognises; the sum stops here instead.
        if (IsNullPixel(values[i])) return Null;
        total += values[i];
      }
      return total;
    }

    /**
     * Whether the viewport's ground is a plane (rings): there the latitude
     * fields hold ring radii, and a great-circle length means nothing.
     */
    bool onPlane(MdiCubeViewport *viewport) {
      // A projection decides alone; the camera's target shape counts only in a viewport without
      // one. Having neither gives false.
      if (Projection *projection = viewport->projection()) {
        return projection->projectionType() == Projection::RingPlane;
      }
      Camera *camera = viewport->camera();
      return camera && camera->target() && camera->target()->shape() &&
             camera->target()->shape()->name() == "Plane";
    }
  }


  MeasureTool::MeasureTool(QWidget *parent)
      : Tool(parent), m_distLineEdit(nullptr), m_unitsComboBox(nullptr), m_unitsIndex(-1),
        m_numLinked(0), m_rubberBand(nullptr), m_showAllSegments(nullptr) {
    initData();
    m_tableWin = new TableMainWindow("Measurements", parent);
    m_tableWin->setTrackListItems(true);

    m_action = new QAction(parent);
    m_action->setText("Measuring ...");
    connect(m_action, &QAction::triggered, m_tableWin, &TableMainWindow::showTable);
    connect(m_action, &QAction::triggered, m_tableWin, &QWidget::raise);
    connect(m_action, &QAction::triggered, m_tableWin, &TableMainWindow::syncColumns);

    m_tableWin->addToTable(false, "Feature\nName", "Feature Name");
    m_tableWin->addToTable(false, "Feature\nType", "Feature Type");
    m_tableWin->addToTable(true,
                           "Start\nLatitude:Start\nLongitude:End\nLatitude:End\nLongitude",
                           "Ground Range", -1, Qt::Horizontal,
                           "Start Latitude/Longitude to End Latitude/Longitude");
    m_tableWin->addToTable(false, "Start\nSample:Start\nLine:End\nSample:End\nLine",
                           "Pixel Range", -1, Qt::Horizontal,
                           "Start Sample/Line to End Sample/Line");
    m_tableWin->addToTable(true, "Kilometer\nDistance", "Kilometer Distance");
    m_tableWin->addToTable(false, "Meter\nDistance", "Meter Distance");
    m_tableWin->addToTable(false, "Pixel\nDistance", "Pixel Distance");
    m_tableWin->addToTable(false, "Degree\nAngle", "Degree Angle");
    m_tableWin->addToTable(false, "Radian\nAngle", "Radian Angle");
    m_tableWin->addToTable(false, "Kilometer\nArea", "Kilometer Area");
    m_tableWin->addToTable(false, "Meter\nArea", "Meter Area");
    m_tableWin->addToTable(false, "Pixel\nArea", "Pixel Area");
    m_tableWin->addToTable(false, "Segments Sum\nkm", "Segments Sum", -1, Qt::Horizontal,
                           "Sum of Segment lengths in kilometers");
    m_tableWin->addToTable(false, "Segment Number", "Segment Number", -1, Qt::Horizontal,
                           "Segment number of a segmented line");
    m_tableWin->addToTable(false, "Path", "Path");
    m_tableWin->addToTable(false, "FileName", "FileName");
    m_tableWin->addToTable(false, "Notes", "Notes");

    m_tableWin->setStatusMessage("Click, Drag, and Release to Measure a Line");
    // The first row comes after the columns, since addRow makes an item for each column that
    // exists at that moment.
    addRow();
  }


  QString MeasureTool::menuName() const {
    return "&Options";
  }


  void MeasureTool::addTo(QMenu *menu) {
    menu->addAction(m_action);
  }


  QAction *MeasureTool::toolPadAction(ToolPad *pad) {
    return toolPadButton(pad, toolIconDir() + "/measure.png", "Measure (M)", Qt::Key_M,
                         "<b>Function:</b>  Measure features in active viewport       "
                         "<p><b>Shortcut:</b> M</p> ");
  }


  QWidget *MeasureTool::createToolBarWidget(QStackedWidget *parent) {
    QWidget *page = new QWidget(parent);

    m_rubberBand = new RubberBandComboBox(
        this,
        RubberBandComboBox::CircleShape | RubberBandComboBox::EllipseShape |
            RubberBandComboBox::RectangleShape | RubberBandComboBox::RotatedRectangleShape |
            RubberBandComboBox::PolygonShape | RubberBandComboBox::LineShape |
            RubberBandComboBox::SegmentedLineShape | RubberBandComboBox::AngleShape,
        RubberBandComboBox::LineShape);
    m_rubberBand->setParent(page);

    m_distLineEdit = new QLineEdit(page);
    m_distLineEdit->setText("");
    m_distLineEdit->setMaxLength(12);
    m_distLineEdit->setToolTip("Line Length");
    m_distLineEdit->setWhatsThis("<b>Function: </b> Shows the length of the line drawn on  "
                                 "                    the image.");
    m_distLineEdit->setReadOnly(true);

    m_showAllSegments = new QCheckBox(page);
    m_showAllSegments->setText("Show All Segments");

    m_unitsComboBox = new QComboBox(page);
    m_unitsComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Marks the combo box as never filled. The call below also needs m_showAllSegments, which
    // updateUnitsCombo uses without a test, so the check box must be created first.
    m_unitsIndex = -1;
    updateUnitsCombo();
    connect(m_unitsComboBox, qOverload<int>(&QComboBox::activated), this,
            &MeasureTool::updateDistEdit);

    QToolButton *tableButton = new QToolButton(page);
    tableButton->setText("Table");
    tableButton->setToolTip("Record Measurement Data in Table");
    tableButton->setWhatsThis(
        "<b>Function:</b> This button will bring up a table that will record the      "
        "starting and ending points of the line, along with the distance between      "
        "the two points on the image.  To measure the distance between two points,       "
        "click on the first point and releasing the mouse at the second point.       "
        "<p><b>Shortcut:</b>  CTRL+M</p>");
    tableButton->setShortcut(Qt::CTRL + Qt::Key_M);
    connect(tableButton, &QToolButton::clicked, m_tableWin, &TableMainWindow::showTable);
    connect(tableButton, &QToolButton::clicked, m_tableWin, &TableMainWindow::syncColumns);
    connect(tableButton, &QToolButton::clicked, m_tableWin, &QWidget::raise);

    QHBoxLayout *layout = new QHBoxLayout(page);
    layout->setMargin(0);
    layout->addWidget(m_rubberBand);
    layout->addWidget(m_distLineEdit);
    layout->addWidget(m_unitsComboBox);
    layout->addWidget(tableButton);
    layout->addWidget(m_showAllSegments);
    layout->addStretch(1);

    if (RubberBandTool *rubberBand = band()) {
      connect(rubberBand, &RubberBandTool::modeChanged, this, &MeasureTool::updateUnitsCombo);
    }
    return page;
  }


  RubberBandTool *MeasureTool::band() const {
    // Null when there is no rubber band tool or it is of another class; callers must test for it.
    return qobject_cast<RubberBandTool *>(rubberBandTool());
  }


  // Refills the units for the current mode and keeps the chosen position where the new list has
  // it. Pixels (2) on a line becomes pix^2 (2) on a polygon, but on an angle, with two entries, it
  // falls back to degrees (0); going back to a line then gives km (0). The first filling starts
  // with pixels for lines and areas and with degrees for angles.
  void MeasureTool::updateUnitsCombo() {
    if (!m_unitsComboBox) return;
    // Read before clear(), which sets the current index to -1.
    if (m_unitsIndex >= 0) m_unitsIndex = m_unitsComboBox->currentIndex();
    m_unitsComboBox->clear();
    m_showAllSegments->setEnabled(false);

    RubberBandTool *rubberBand = band();
    const RubberBandTool::RubberBandMode mode =
        rubberBand ? rubberBand->currentMode() : RubberBandTool::LineMode;
    // Compared unsigned, the first filling's -1 counts as beyond every entry.
    if (isLine(mode)) {
      m_unitsComboBox->addItem("km");
      m_unitsComboBox->addItem("m");
      m_unitsComboBox->addItem("pixels");
      if (mode == RubberBandTool::SegmentedLineMode) m_showAllSegments->setEnabled(true);
      if (unsigned(m_unitsIndex) > 2) m_unitsIndex = 2;
    }
    else if (isArea(mode)) {
      m_unitsComboBox->addItem("km^2");
      m_unitsComboBox->addItem("m^2");
      m_unitsComboBox->addItem("pix^2");
      if (unsigned(m_unitsIndex) > 2) m_unitsIndex = 2;
    }
    else {
      m_unitsComboBox->addItem("degrees");
      m_unitsComboBox->addItem("radians");
      if (unsigned(m_unitsIndex) > 1) m_unitsIndex = 0;
    }
    m_unitsComboBox->setCurrentIndex(m_unitsIndex);
  }


  void MeasureTool::updateTool() {
    if (m_distLineEdit) m_distLineEdit->clear();
  }


  void MeasureTool::mouseLeave() {
  }


  void MeasureTool::removeConnections(MdiCubeViewport *viewport) {
    if (viewport) viewport->viewport()->repaint();
  }


  void MeasureTool::enableRubberBandTool() {
    if (!m_rubberBand) return;
    m_rubberBand->reset();
    if (RubberBandTool *rubberBand = band()) rubberBand->setDrawActiveViewportOnly(false);
  }


  void MeasureTool::initData() {
    // Everything updateRow can print as a number is reset here, so a kind of measurement that does
    // not set a field leaves it as N/A instead of repeating the previous figure's value. The path,
    // the file name and the segment lists are not touched.
    for (double *value : {&m_startSamp, &m_endSamp, &m_startLine, &m_endLine, &m_startLat,
                          &m_endLat, &m_startLon, &m_endLon, &m_kmDist, &m_mDist, &m_pixDist,
                          &m_radAngle, &m_degAngle, &m_kmArea, &m_mArea, &m_pixArea}) {
      *value = Null;
    }
  }


  void MeasureTool::addRow() {
    QTableWidget *table = m_tableWin->table();
    const int row = table->rowCount();
    table->insertRow(row);
    for (int c = 0; c < table->columnCount(); c++) {
      table->setItem(row, c, new QTableWidgetItem(""));
    }
    table->scrollToItem(table->item(row, 0), QAbstractItemView::PositionAtBottom);
  }


  void MeasureTool::setCell(int row, int column, const QString &text) {
    QTableWidget *table = m_tableWin->table();
    // A row the user loaded or a column another version added may lack its item.
    if (QTableWidgetItem *item = table->item(row, column)) {
      item->setText(text);
    }
    else {
      table->setItem(row, column, new QTableWidgetItem(text));
    }
  }


  // Measures the active viewport into the current row and the other linked viewports into the rows
  // after it: with current row 4, two linked companions start at rows 5 and 6. The member fields
  // are shared, so updateDist must finish writing one viewport before the next is measured.
  void MeasureTool::updateMeasure() {
    m_numLinked = 0;
    QTableWidget *table = m_tableWin->table();
    const int row = m_tableWin->currentRow();
    while (row >= table->rowCount()) addRow();

    MdiCubeViewport *active = cubeViewport();
    if (!active) {
      m_tableWin->clearRow(row);
      return;
    }
    updateDist(active, row);
    table->selectRow(row);

    if (active->isLinked() && cubeViewportList()) {
      for (MdiCubeViewport *viewport : *cubeViewportList()) {
        if (viewport == active || !viewport->isLinked()) continue;
        m_numLinked++;
        // One new row is enough: the index grows by one per viewport, so it is at most one past
        // the end.
        if (row + m_numLinked >= table->rowCount()) addRow();
        updateDist(viewport, row + m_numLinked);
      }
    }
  }


  // Measures one viewport and writes its row or rows. The mode decides which fields are set: lines
  // give end points and lengths, areas give areas, an angle gives degrees and radians. The
  // viewport must have a cube, whose file name is read first; without a rubber band tool the
  // method returns before any cell is written.
  void MeasureTool::updateDist(MdiCubeViewport *viewport, int row) {
    initData();
    const FileName file(viewport->cube()->fileName());
    m_path = file.path();
    m_fname = file.name();
    if (m_distLineEdit) m_distLineEdit->clear();

    RubberBandTool *rubberBand = band();
    if (!rubberBand) return;
    const RubberBandTool::RubberBandMode mode = rubberBand->currentMode();
    const QList<QPoint> points = rubberBand->vertices();
    const bool segmented = mode == RubberBandTool::SegmentedLineMode;

    if (isLine(mode)) {
      // The lists run parallel: index i is the same segment in each, so they are cleared and
      // filled together and the size of one stands for all.
      for (QList<double> &list : m_segments) list.clear();
      for (int i = 1; i < points.size(); i++) {
        setDistances(viewport, points[i - 1], points[i]);
        // Segments beyond MaxSegments are still measured by setDistances but not recorded, so they
        // count neither in the segment rows nor in the sums below.
        if (segmented && m_segments[SegmentKm].size() < MaxSegments) {
          m_segments[SegmentKm].append(m_kmDist);
          m_segments[SegmentPixels].append(m_pixDist);
          m_segments[SegmentStartSample].append(m_startSamp);
          m_segments[SegmentEndSample].append(m_endSamp);
          m_segments[SegmentStartLine].append(m_startLine);
          m_segments[SegmentEndLine].append(m_endLine);
          m_segments[SegmentStartLat].append(m_startLat);
          m_segments[SegmentEndLat].append(m_endLat);
          m_segments[SegmentStartLon].append(m_startLon);
          m_segments[SegmentEndLon].append(m_endLon);
        }
      }
      const int recorded = m_segments[SegmentKm].size();
      if (segmented && recorded > 0) {
        // setDistances left only the last segment's length in the fields, so the total replaces
        // it. Lengths of 2 and 3 km give 5 km and 5000 m; one segment without a ground length
        // makes the km and m totals Null, while the pixel total stays.
        m_pixDist = sum(m_segments[SegmentPixels], recorded);
        m_kmDist = sum(m_segments[SegmentKm], recorded);
        m_mDist = IsNullPixel(m_kmDist) ? Null : m_kmDist * 1000.0;
      }
    }
    else if (isArea(mode)) {
      // The geometry is ours to delete; the centroid is GEOS's smart pointer.
      std::unique_ptr<geos::geom::Geometry> polygon(rubberBand->geometry());
      if (polygon) {
        // The polygon is in viewport pixels, so its area is divided by the scale squared: 400
        // screen pixels at scale 2 are 100 cube pixels.
        const double scale = viewport->scale();
        m_pixArea = polygon->getArea() / (scale * scale);
        std::unique_ptr<geos::geom::Point> centroid = polygon->getCentroid();
        if (centroid && !centroid->isEmpty()) {
          double sample = 0.0, line = 0.0;
          // The centroid stands for the whole figure: the resolution found there is applied to all
          // of its pixels. It is cut to whole viewport pixels for the conversion.
          viewport->viewportToCube(int(std::trunc(centroid->getX())),
                                   int(std::trunc(centroid->getY())), sample, line);
          if (Camera *camera = viewport->camera()) {
            if (camera->SetImage(sample, line)) {
              const double resolution = camera->PixelResolution();
              // The resolution is used as metres per pixel: at 10, an area of 100 pixels gives 10
              // * 10 * 100 = 10000 square metres, or 0.01 square kilometres.
              m_mArea = resolution * resolution * m_pixArea;
              m_kmArea = m_mArea * 1.0e-6;
            }
          }
          // Not an else: where a viewport has both, the projection's result replaces the camera's.
          if (Projection *projection = viewport->projection()) {
            projection->SetWorld(sample, line);
            const double resolution = projection->Resolution();
            m_mArea = resolution * resolution * m_pixArea;
            m_kmArea = m_mArea * 1.0e-6;
          }
        }
      }
      if (mode == RubberBandTool::RectangleMode && points.size() > 2) {
        // For a rectangle the line from vertex 0 to vertex 2 fills the start, end and distance
        // fields as well; the size test keeps points[2] in range.
        setDistances(viewport, points[0], points[2]);
      }
    }
    else {
      const Angle angle = rubberBand->angle();
      m_radAngle = angle.radians();
      m_degAngle = angle.degrees();
    }

    updateDistEdit();
    if (m_showAllSegments && m_showAllSegments->isChecked() && segmented) {
      updateRows(row);
    }
    else {
      updateRow(row);
    }
  }


  // Sets the end points and lengths for one line given in viewport pixels. The pixel length needs
  // only the cube positions and is computed even outside the cube; ground positions are looked up
  // only with both ends inside it, and the km and m lengths also need a projection or camera that
  // can place both ends.
  void MeasureTool::setDistances(MdiCubeViewport *viewport, QPoint start, QPoint end) {
    viewport->viewportToCube(start.x(), start.y(), m_startSamp, m_startLine);
    viewport->viewportToCube(end.x(), end.y(), m_endSamp, m_endLine);
    m_kmDist = Null;
    m_mDist = Null;
    double radius = Null;

    // Whole numbers are pixel centres, so a cube of 100 samples reaches from 0.5 to 100.5.
    const double samples = viewport->cubeSamples() + 0.5;
    const double lines = viewport->cubeLines() + 0.5;
    if (m_startSamp >= 0.5 && m_startLine >= 0.5 && m_endSamp >= 0.5 && m_endLine >= 0.5 &&
        m_startSamp <= samples && m_endSamp <= samples && m_startLine <= lines &&
        m_endLine <= lines) {
      if (Projection *projection = viewport->projection()) {
        const bool rings = projection->projectionType() == Projection::RingPlane;
        // The casts rest on the projection type read above: RingPlane means RingPlaneProjection,
        // and anything else is taken to be a TProjection. Ring radius and ring longitude go into
        // the latitude and longitude fields.
        auto ground = [&](double &lat, double &lon) {
          if (rings) {
            RingPlaneProjection *ringPlane = static_cast<RingPlaneProjection *>(projection);
            lat = ringPlane->UniversalRingRadius();
            lon = ringPlane->UniversalRingLongitude();
          }
          else {
            TProjection *triaxial = static_cast<TProjection *>(projection);
            lat = triaxial->UniversalLatitude();
            lon = triaxial->UniversalLongitude();
          }
        };
        // SetWorld changes the projection's state, so the start point's coordinates must be read
        // before the end point is set. The radius is read after the second call.
        if (projection->SetWorld(m_startSamp, m_startLine)) {
          ground(m_startLat, m_startLon);
          if (projection->SetWorld(m_endSamp, m_endLine)) ground(m_endLat, m_endLon);
          radius = rings ? static_cast<RingPlaneProjection *>(projection)->RingRadius()
                         : projection->LocalRadius();
        }
      }
      else if (Camera *camera = viewport->camera()) {
        if (camera->SetImage(m_startSamp, m_startLine)) {
          m_startLat = camera->UniversalLatitude();
          m_startLon = camera->UniversalLongitude();
          if (camera->SetImage(m_endSamp, m_endLine)) {
            m_endLat = camera->UniversalLatitude();
            m_endLon = camera->UniversalLongitude();
            radius = camera->LocalRadius().meters();
          }
        }
      }
    }

    // Straight distance between the cube positions: from (10, 20) to (13, 24) it is 5 pixels.
    m_pixDist = std::sqrt(std::pow(m_startSamp - m_endSamp, 2.0) +
                          std::pow(m_startLine - m_endLine, 2.0));

    // On a plane the latitude fields hold ring radii: no great circle to follow.
    if (!IsNullPixel(m_startLat) && !IsNullPixel(m_endLat) && !IsNullPixel(m_startLon) &&
        !IsNullPixel(m_endLon) && !IsSpecial(radius) && radius >= 0.0 && !onPlane(viewport)) {
      const Latitude startLat(m_startLat, Angle::Degrees, Latitude::PermitPastPole);
      const Longitude startLon(m_startLon, Angle::Degrees, Longitude::PositiveEast,
                               Longitude::Domain0To360);
      const Latitude endLat(m_endLat, Angle::Degrees, Latitude::PermitPastPole);
      const Longitude endLon(m_endLon, Angle::Degrees, Longitude::PositiveEast,
                             Longitude::Domain0To360);
      // Both ends are put on one sphere with the local radius, so a difference in height between
      // them does not count. One degree along a radius of 1000000 m gives about 17453.3 m, shown
      // as 17.4533 km.
      const Distance sphere(radius, Distance::Meters);
      const SurfacePoint startPoint(startLat, startLon, sphere);
      const SurfacePoint endPoint(endLat, endLon, sphere);
      const Distance distance = startPoint.GetDistanceToPoint(endPoint, sphere);
      if (distance.isValid()) {
        m_mDist = distance.meters();
        m_kmDist = distance.kilometers();
      }
    }
  }


  void MeasureTool::updateDistEdit() {
    if (!m_distLineEdit || !m_unitsComboBox) return;
    RubberBandTool *rubberBand = band();
    if (!rubberBand) return;
    const RubberBandTool::RubberBandMode mode = rubberBand->currentMode();
    const int index = m_unitsComboBox->currentIndex();
    // The positions tested below match the order in which updateUnitsCombo adds the units; an
    // index outside the list leaves Null.
    double value = Null;
    if (isLine(mode)) {
      value = index == 0 ? m_kmDist : index == 1 ? m_mDist : index == 2 ? m_pixDist : Null;
    }
    else if (isArea(mode)) {
      value = index == 0 ? m_kmArea : index == 1 ? m_mArea : index == 2 ? m_pixArea : Null;
    }
    else {
      value = index == 0 ? m_degAngle : index == 1 ? m_radAngle : Null;
    }
    if (index < 0) return;
    m_distLineEdit->setText(numberOrNa(value));
  }


  // Writes the member fields into one row. All cells are emptied first, the feature name, type and
  // notes among them, so nothing of an earlier measurement in this row survives. A row outside the
  // table is ignored.
  void MeasureTool::updateRow(int row) {
    QTableWidget *table = m_tableWin->table();
    if (row < 0 || row >= table->rowCount()) return;
    for (int c = 0; c < table->columnCount(); c++) setCell(row, c, "");

    // A pair of cells shows both numbers, or "N/A" in both when either is missing.
    auto pair = [&](int first, double a, int second, double b) {
      const bool both = !IsNullPixel(a) && !IsNullPixel(b);
      setCell(row, first, both ? number(a) : "N/A");
      setCell(row, second, both ? number(b) : "N/A");
    };
    pair(StartLat, m_startLat, StartLon, m_startLon);
    pair(EndLat, m_endLat, EndLon, m_endLon);
    pair(KmDist, m_kmDist, MDist, m_mDist);
    pair(DegAngle, m_degAngle, RadAngle, m_radAngle);
    pair(StartSamp, m_startSamp, StartLine, m_startLine);
    // The pixel length is set in the same call as the end position, so the end position also
    // decides whether it is shown.
    const bool end = !IsNullPixel(m_endSamp) && !IsNullPixel(m_endLine);
    setCell(row, EndSamp, end ? number(m_endSamp) : "N/A");
    setCell(row, EndLine, end ? number(m_endLine) : "N/A");
    setCell(row, PixDist, end ? number(m_pixDist) : "N/A");
    setCell(row, PixArea, numberOrNa(m_pixArea));
    const bool area = !IsNullPixel(m_mArea);
    setCell(row, KmArea, area ? number(m_kmArea) : "N/A");
    setCell(row, MArea, area ? number(m_mArea) : "N/A");
    setCell(row, Path, m_path);
    setCell(row, FileNameColumn, m_fname);
  }


  // Writes one row per recorded segment, numbered from 1, out of the parallel lists. Fewer than
  // two vertices leave no segment, and then no cell is written.
  void MeasureTool::updateRows(int row) {
    QTableWidget *table = m_tableWin->table();
    const int n = m_segments[SegmentKm].size();
    while (table->rowCount() < row + n) addRow();
    RubberBandTool *rubberBand = band();
    if (!rubberBand || rubberBand->currentMode() != RubberBandTool::SegmentedLineMode) return;

    double running = 0.0;
    for (int i = 0; i < n; i++) {
      const int r = row + i;
      auto pair = [&](int first, SegmentList a, int second, SegmentList b) {
        const bool both = !IsNullPixel(m_segments[a][i]) && !IsNullPixel(m_segments[b][i]);
        setCell(r, first, both ? number(m_segments[a][i]) : "N/A");
        setCell(r, second, both ? number(m_segments[b][i]) : "N/A");
      };
      pair(StartLat, SegmentStartLat, StartLon, SegmentStartLon);
      pair(EndLat, SegmentEndLat, EndLon, SegmentEndLon);
      pair(StartSamp, SegmentStartSample, StartLine, SegmentStartLine);
      pair(EndSamp, SegmentEndSample, EndLine, SegmentEndLine);
      setCell(r, PixDist, numberOrNa(m_segments[SegmentPixels][i]));
      const double km = m_segments[SegmentKm][i];
      setCell(r, KmDist, numberOrNa(km));
      setCell(r, MDist, IsNullPixel(km) ? QString("N/A") : number(km * 1000.0));
      setCell(r, Path, m_path);
      setCell(r, FileNameColumn, m_fname);
      // Once one length is missing the running sum stays Null: lengths of 2, 3, missing and 4 give
      // 2, 5, N/A and N/A.
      running = IsNullPixel(running) || IsNullPixel(km) ? Null : running + km;
      setCell(r, SegmentsSum, numberOrNa(running));
      setCell(r, SegmentNumber, QString::number(i + 1));
    }
  }


  // Measures, then decides whether to open a new row. While the table is hidden the current row
  // stays, and the next measurement overwrites it; with the table shown, a completed measurement
  // is kept and a fresh row becomes current.
  void MeasureTool::rubberBandComplete() {
    updateMeasure();
    RubberBandTool *rubberBand = band();
    if (!rubberBand) return;
    MdiCubeViewport *active = cubeViewport();
    // Index 2 is pixels or pix^2, which need no ground position; an angle needs none either.
    if (rubberBand->currentMode() != RubberBandTool::AngleMode && m_unitsComboBox &&
        m_unitsComboBox->currentIndex() != 2 && active && !active->camera() &&
        !active->projection()) {
      QMessageBox::information(qobject_cast<QWidget *>(parent()), "Error",
                               "File must have a Camera Model or Projection to measure in km "
                               "or m",
                               QMessageBox::Ok);
      return;
    }

    QTableWidget *table = m_tableWin->table();
    if (!table->isVisible()) return;
    const int row = m_tableWin->currentRow();
    auto text = [&](int column) {
      QTableWidgetItem *item = table->item(row, column);
      return item ? item->text() : QString();
    };
    // Each kind of figure fills one of these three: a line its start line, an angle its degrees,
    // an area its pixel area. If all are N/A, nothing was measured and the row is used again.
    if (text(StartLine) == "N/A" && text(DegAngle) == "N/A" && text(PixArea) == "N/A") return;
    addRow();
    // The last row, not simply the one after the current: linked viewports or segments may have
    // filled rows in between.
    m_tableWin->setCurrentRow(table->rowCount() - 1);
    QCoreApplication::sendPostedEvents(table);
  }
}
