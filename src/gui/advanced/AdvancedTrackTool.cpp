/*
 * Keeps a table in step with the mouse: a move reaches updateRow, which blanks the current row and
 * refills it from the viewport's cube, camera, projection and mosaic tracking data. With linked
 * viewports one move fills a block of consecutive rows, and m_numRows remembers how many.
 * Recording copies nothing; it moves the current row past that block, so that later moves write
 * below it, and derives the next m_id from the row above. The cell writers address columns by
 * fixed index, so the order of Entries and of the Column enumeration must agree. A settings file
 * remembers whether the help dialog still has to open by itself.
 */
#include "AdvancedTrackTool.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "Angle.h"
#include "Buffer.h"
#include "Camera.h"
#include "CameraDistortionMap.h"
#include "CameraFocalPlaneMap.h"
#include "Cube.h"
#include "Distance.h"
#include "FileName.h"
#include "IException.h"
#include "Longitude.h"
#include "MainWindow.h"
#include "MdiCubeViewport.h"
#include "PixelType.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "RingPlaneProjection.h"
#include "SettingsFile.h"
#include "ShapeModel.h"
#include "SpecialPixel.h"
#include "TProjection.h"
#include "Table.h"
#include "TableMainWindow.h"
#include "TableRecord.h"
#include "Target.h"
#include "iTime.h"

namespace Tavi {
  namespace {
    // Gives six significant digits and changes to exponent form for large values: 1234.5678
    // becomes "1234.57" and 1234567 becomes "1.23457e+06".
    QString general(double value) {
      return QString::number(value, 'g', 6);
    }

    // Gives 15 digits after the point and no exponent, for the angles, map coordinates and times
    // that would lose too much in six digits.
    QString fixed(double value) {
      return QString::number(value, 'f', 15);
    }

    //! The positive-west longitude of a positive-east one, 0 to 360.
    double westOf(double eastLongitude) {
      // East 30 becomes -30 and then 330, while east 360 becomes -360 and then 0. Only negative
      // values are lifted, so the input is expected to lie within 0 to 360.
      double west = -eastLongitude;
      while (west < 0.0) west += 360.0;
      return west;
    }

    //! The 38 entries of the column list: heading, entry text, tool tip, shown at start.
    struct Entry {
      const char *heading;
      const char *entry;
      const char *tip;
      bool shown;
    };

    // The position in this list decides the column index. A heading with colons takes one column
    // per part, so "Sample:Line" fills columns 1 and 2 and "Band" lands on 3, as in the Column
    // enumeration. An entry that is added, removed or moved here needs the same change there, or
    // values appear under the wrong heading.
    const Entry Entries[] = {
        {"Id", "Id", "", false},
        {"Sample:Line", "Sample:Line", "Sample and Line", true},
        {"Band", "Band", "", false},
        {"Pixel", "Pixel", "", true},
        {"Planetocentric Latitude", "Planetocentric Lat", "", true},
        {"Planetographic Latitude", "Planetographic Lat", "", false},
        {"360 Positive East Longitude", "360 East Longitude", "", true},
        {"360 Positive West Longitude", "360 West Longitude", "", false},
        {"180 Positive East Longitude", "180 East Longitude", "", true},
        {"180 Positive West Longitude", "180 West Longitude", "", false},
        {"Projected X:Projected Y", "Projected X:Projected Y",
         "X and Y values for a projected image", false},
        {"Local Radius", "Radius", "", false},
        {"Point X:Point Y:Point Z", "XYZ",
         "The X, Y, and Z of surface intersection in body-fixed coordinates", false},
        {"Right Ascension:Declination", "Ra:Dec", "Right Ascension and Declination", false},
        {"Resolution", "Resolution", "", false},
        {"Phase", "Phase", "", false},
        {"Incidence", "Incidence", "", false},
        {"Emission", "Emission", "", false},
        {"LocalIncidence", "LocalIncidence", "", false},
        {"LocalEmission", "LocalEmission", "", false},
        {"North Azimuth", "North Azimuth", "", false},
        {"Sun Azimuth", "Sun Azimuth", "", false},
        {"Solar Longitude", "Solar Longitude", "", false},
        {"Spacecraft X:Spacecraft Y:Spacecraft Z", "Spacecraft Position",
         "The X, Y, and Z of the spacecraft position", false},
        {"Spacecraft Azimuth", "Spacecraft Azimuth", "", false},
        {"Slant Distance", "Slant Distance", "", false},
        {"Focal Plane X:Focal Plane Y", "Focal Plane X:Y", "", false},
        {"Undistorted Focal X:Undistorted Focal Y: Undistorted Focal Z",
         "Undistorted Focal Plane X:Y:Z", "", false},
        {"Ephemeris Time", "Ephemeris iTime", "", false},
        {"Local Solar Time", "Local Solar iTime", "", false},
        {"UTC", "UTC", "Internal time in UTC format", false},
        {"Path", "Path", "", false},
        {"FileName", "FileName", "", false},
        {"Serial Number", "Serial Number", "", false},
        {"Track Mosaic Index", "Track Mosaic Index", "", false},
        {"Track Mosaic FileName", "Track Mosaic FileName", "", false},
        {"Track Mosaic Serial Number", "Track Mosaic Serial Number", "", false},
        {"Notes", "Notes", "", false},
    };
  }


  AdvancedTrackTool::AdvancedTrackTool(QWidget *parent)
      : Tool(parent), m_id(0), m_numRows(1), m_showHelpOnStart(true) {
    m_tableWindow = new TableMainWindow("Advanced Tracking", parent);
    m_tableWindow->setTrackListItems(true);
    // A loaded file replaces what the numbering was based on, so the next Id is worked out again
    // from the table.
    connect(m_tableWindow, &TableMainWindow::fileLoaded, this, &AdvancedTrackTool::updateID);

    m_action = new QAction(parent);
    m_action->setText("Tracking ...");
    m_action->setIcon(QPixmap(toolIconDir() + "/goto.png"));
    m_action->setShortcut(Qt::CTRL + Qt::Key_T);
    m_action->setWhatsThis("<b>Function:</b> Opens the Advanced Tracking Tool window. This "
                           "window will track sample/line positions, lat/lon positions, and "
                           "many other pieces of information.  All of the data in the window "
                           "can be saved to a text file. <p><b>Shortcut:</b> Ctrl+T</p>");
    // Qt calls the slots in the order they were connected: the window is shown first, then raised
    // above the others, then its columns are synchronized.
    connect(m_action, &QAction::triggered, m_tableWindow, &TableMainWindow::showTable);
    activate(true);
    connect(m_action, &QAction::triggered, m_tableWindow, &QWidget::raise);
    connect(m_action, &QAction::triggered, m_tableWindow, &TableMainWindow::syncColumns);
    // Routes the window's show and hide events through eventFilter, which switches the tool on and
    // off with the window.
    m_tableWindow->installEventFilter(this);

    // Columns have to exist before the width and row loops below, since both run up to
    // columnCount().
    for (const Entry &entry : Entries) {
      m_tableWindow->addToTable(entry.shown, entry.heading, entry.entry, -1, Qt::Horizontal,
                                entry.tip);
    }

    QTableWidget *table = m_tableWindow->table();
    // The header of a column that holds a selected cell, as a tracked row of
    // linked viewports does, is drawn bold inside the style's margins: the
    // width the header asks for keeps such a text whole.
    for (int column = 0; column < table->columnCount(); column++) {
      // Widths only grow here: a column that is already wider than its header's hint keeps its
      // width.
      table->setColumnWidth(column, std::max(table->columnWidth(column),
                                             table->horizontalHeader()->sectionSizeHint(column)));
    }
    // Each cell gets an item at once, because a QTableWidget cell without one yields a null
    // pointer from item(), and scrolling to a row needs a real item.
    for (int row = 0; row < 10; row++) {
      table->insertRow(row);
      for (int column = 0; column < table->columnCount(); column++) {
        table->setItem(row, column, new QTableWidgetItem(""));
      }
    }

    QAction *recordAction = new QAction(parent);
    recordAction->setShortcut(Qt::Key_R);
    // A shortcut works only once its action belongs to a widget, so the action is added to the
    // parent and R can be pressed while that window is active.
    if (parent) parent->addAction(recordAction);
    // record is overloaded, and the empty qOverload picks the version without a point, which
    // freezes what the last mouse move wrote.
    connect(recordAction, &QAction::triggered, this, qOverload<>(&AdvancedTrackTool::record));

    m_tableWindow->setStatusMessage("To record press the R key  ---  Double click on a cell to "
                                    "enable crtl+c (copy) and ctrl+v (paste).");

    QMenu *help = m_tableWindow->menuBar()->addMenu("&Help");
    QAction *toolHelp = help->addAction("&Tool Help");
    toolHelp->setShortcut(Qt::CTRL + Qt::Key_H);
    connect(toolHelp, &QAction::triggered, this, &AdvancedTrackTool::helpDialog);

    // This is the fallback that readSettings hands to QSettings, so it must be set before that
    // call; without a stored value the help opens on first show.
    m_showHelpOnStart = true;
    readSettings();
  }


  QString AdvancedTrackTool::menuName() const {
    return "&Options";
  }


  // Menu and tool bar share one QAction, so both trigger the same connections and show the same
  // text, icon and shortcut.
  void AdvancedTrackTool::addTo(QMenu *menu) {
    menu->addAction(m_action);
  }


  void AdvancedTrackTool::addToPermanent(QToolBar *toolBar) {
    toolBar->addAction(m_action);
  }


  // Follows the visibility of the table window. The result is false for each event, so the window
  // still handles it as usual.
  bool AdvancedTrackTool::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_tableWindow) {
      if (event->type() == QEvent::Show) {
        activate(true);
        if (m_showHelpOnStart) {
          helpDialog();
          // The flag is cleared and stored right after the first automatic help, so neither a
          // second show nor a later session opens it again. The Help menu still does.
          m_showHelpOnStart = false;
          writeSettings();
        }
      }
      else if (event->type() == QEvent::Hide) {
        activate(false);
      }
    }
    return false;
  }


  void AdvancedTrackTool::mouseMove(QPoint p) {
    updateRow(p);
  }


  // Blanks the live rows, so that values of the last mouse position don't linger. Recorded rows
  // lie above the current row and are not touched. For a linked viewport this covers the whole
  // block that the last updateRow counted.
  void AdvancedTrackTool::mouseLeave() {
    MdiCubeViewport *viewport = cubeViewport();
    const int first = m_tableWindow->currentRow();
    const int rows = viewport && viewport->isLinked() ? m_numRows : 1;
    for (int row = first; row < first + rows; row++) {
      m_tableWindow->clearRow(row);
    }
  }


  // Fills the row for this very point before freezing it, so the record does not depend on an
  // earlier mouse move, then brings the table into view.
  void AdvancedTrackTool::record(QPoint p) {
    updateRow(p);
    record();
    m_tableWindow->showTable();
  }


  // Decides how many rows a mouse position fills and leaves that number in m_numRows for record
  // and mouseLeave. Without a viewport the current row is only cleared and the count keeps its old
  // value.
  void AdvancedTrackTool::updateRow(QPoint p) {
    MdiCubeViewport *viewport = cubeViewport();
    if (!viewport) {
      m_tableWindow->clearRow(m_tableWindow->currentRow());
      return;
    }
    if (!viewport->isLinked()) {
      updateRow(viewport, p, m_tableWindow->currentRow());
      m_numRows = 1;
      return;
    }
    // The counter is both the row offset and the final count. With current row 4 and three linked
    // viewports, rows 4, 5 and 6 are written and m_numRows ends at 3. The same widget point p is
    // used for each viewport, which converts it to its own cube position.
    m_numRows = 0;
    for (MdiCubeViewport *linked : *cubeViewportList()) {
      if (!linked->isLinked()) continue;
      updateRow(linked, p, m_tableWindow->currentRow() + m_numRows);
      m_numRows++;
    }
  }


  // Creates the item when the cell has none; the table then owns it. The row must already exist.
  void AdvancedTrackTool::setCell(int row, int column, const QString &text) {
    QTableWidget *table = m_tableWindow->table();
    QTableWidgetItem *item = table->item(row, column);
    if (!item) {
      item = new QTableWidgetItem;
      table->setItem(row, column, item);
    }
    item->setText(text);
  }


  // Rewrites one row for one viewport. The row may be at most one past the end of the table,
  // because insertRow ignores positions beyond that; the caller meets this by going through linked
  // rows in ascending order.
  void AdvancedTrackTool::updateRow(MdiCubeViewport *cvp, QPoint p, int row) {
    double sample = 0.0, line = 0.0;
    cvp->viewportToCube(p.x(), p.y(), sample, line);

    QTableWidget *table = m_tableWindow->table();
    // Among linked viewports only the active one has its row selected, which marks the row that
    // belongs to the image under the mouse.
    if (cvp->isLinked() && cvp == cubeViewport()) table->selectRow(row);
    if (table->rowCount() < row + 1) {
      table->insertRow(row);
      for (int column = 0; column < table->columnCount(); column++) {
        table->setItem(row, column, new QTableWidgetItem(""));
      }
      table->scrollToItem(table->item(row, 0));
    }
    // All cells are blanked first because the writers below skip values they cannot get, and an
    // old value would otherwise stay. A row left blank here also has no Id, which makes record
    // refuse it.
    for (int column = 0; column < table->columnCount(); column++) setCell(row, column, "");

    // Pixel centres lie on whole numbers, so a cube of 100 samples reaches from 0.5 to 100.5:
    // sample 100.4 is accepted and 100.6 leaves the row blank.
    if (sample < 0.5 || line < 0.5 || sample > cvp->cubeSamples() + 0.5 ||
        line > cvp->cubeLines() + 0.5) {
      return;
    }

    // Rows of one linked block share this Id; it changes only when a record is made or a file is
    // loaded.
    setCell(row, IdColumn, QString::number(m_id));
    setCell(row, SampleColumn, general(sample));
    setCell(row, LineColumn, general(line));
    setCell(row, BandColumn, QString::number(cvp->isColor() ? cvp->redBand() : cvp->grayBand()));
    const FileName file(FileName(cvp->cube()->fileName()).expanded());
    setCell(row, PathColumn, file.path());
    setCell(row, FileNameColumn, file.name());

    // Adding 0.5 and truncating rounds to the nearest pixel: 12.7 gives 13 and 12.4 gives 12. This
    // holds because the test above has already ruled out values below 0.5.
    const int pixelSample = static_cast<int>(sample + 0.5);
    const int pixelLine = static_cast<int>(line + 0.5);
    const double value = cvp->isColor() ? cvp->redPixel(pixelSample, pixelLine)
                                        : cvp->grayPixel(pixelSample, pixelLine);
    setCell(row, PixelColumn, PixelToString(value));

    // A camera takes precedence over a projection for the ground columns, since both would write
    // the same cells. The projected X and Y further down are filled in either case.
    if (cvp->camera()) {
      writeCameraColumns(cvp, sample, line, row);
    }
    else if (cvp->projection()) {
      writeProjectionColumns(cvp, sample, line, row);
    }

    if (Projection *projection = cvp->projection()) {
      if (projection->SetWorld(sample, line)) {
        setCell(row, ProjectedXColumn, fixed(projection->XCoord()));
        setCell(row, ProjectedYColumn, fixed(projection->YCoord()));
      }
    }

    // A mosaic found unreadable before leaves its three columns blank.
    const bool readable = !m_unreadableMosaics.contains(cvp);
    // This start value survives when TrackMosaicOrigin returns early, so a cube without tracking
    // shows an index of -1 and empty names.
    int index = -1;
    QString mosaicFile, mosaicSerial;
    // Line comes before sample in this call, unlike in the column writers.
    TrackMosaicOrigin(cvp, pixelLine, pixelSample, index, mosaicFile, mosaicSerial);
    if (readable) {
      setCell(row, TrackMosaicIndexColumn, QString::number(index));
      setCell(row, TrackMosaicFileNameColumn, mosaicFile);
      setCell(row, TrackMosaicSerialNumberColumn, mosaicSerial);
    }
  }


  // Fills the columns that come from the camera model. SetImage must run first, since it places
  // the camera at this pixel and the values read afterwards belong to that state. Its result tells
  // whether the look ray met the target; without that, only the sensor columns at the end are
  // written.
  void AdvancedTrackTool::writeCameraColumns(MdiCubeViewport *cvp, double sample, double line,
                                             int row) {
    Camera *camera = cvp->camera();
    if (camera->SetImage(sample, line)) {
      const double latitude = camera->UniversalLatitude();
      const double longitude = camera->UniversalLongitude();
      setCell(row, PlanetocentricLatColumn, fixed(latitude));
      setCell(row, EastLon360Column, fixed(longitude));
      setCell(row, LocalRadiusColumn, fixed(camera->LocalRadius().meters()));
      setCell(row, EastLon180Column, fixed(TProjection::To180Domain(longitude)));

      Distance radii[3];
      camera->radii(radii);
      // The conversion needs the body's first and third radii in the same unit, here metres; the
      // second is not used.
      setCell(row, PlanetographicLatColumn,
              fixed(TProjection::ToPlanetographic(latitude, radii[0].meters(),
                                                  radii[2].meters())));
      const double west = westOf(longitude);
      setCell(row, WestLon360Column, fixed(west));
      setCell(row, WestLon180Column, fixed(TProjection::To180Domain(west)));

      double point[3];
      camera->Coordinate(point);
      setCell(row, PointXColumn, general(point[0]));
      setCell(row, PointYColumn, general(point[1]));
      setCell(row, PointZColumn, general(point[2]));

      const double resolution = camera->PixelResolution();
      // A resolution of -1.0 is treated as no value, and the cell stays blank.
      if (resolution != -1.0) setCell(row, ResolutionColumn, general(resolution));
      setCell(row, PhaseColumn, general(camera->PhaseAngle()));
      setCell(row, IncidenceColumn, general(camera->IncidenceAngle()));
      setCell(row, EmissionColumn, general(camera->EmissionAngle()));

      Angle phase, incidence, emission;
      bool success = false;
      // The angles are used only if the camera reports success; otherwise both local columns stay
      // blank while the ordinary phase, incidence and emission remain.
      camera->LocalPhotometricAngles(phase, incidence, emission, success);
      if (success) {
        setCell(row, LocalIncidenceColumn, general(incidence.degrees()));
        setCell(row, LocalEmissionColumn, general(emission.degrees()));
      }

      // A plane target has no north azimuth; the camera refuses to give one.
      const bool plane = camera->target()->shape() &&
                         camera->target()->shape()->name() == "Plane";
      // For a plane the call is skipped and Null takes its place, which fails the ValidMinimum
      // test below and so leaves the cell blank.
      const double northAzimuth = plane ? Null : camera->NorthAzimuth();
      if (northAzimuth >= ValidMinimum) {
        setCell(row, NorthAzimuthColumn, general(northAzimuth));
      }
      const double sunAzimuth = camera->SunAzimuth();
      if (!IsSpecial(sunAzimuth)) setCell(row, SunAzimuthColumn, general(sunAzimuth));
      const double spacecraftAzimuth = camera->SpacecraftAzimuth();
      if (!IsSpecial(spacecraftAzimuth)) {
        setCell(row, SpacecraftAzimuthColumn, general(spacecraftAzimuth));
      }
      setCell(row, SolarLongitudeColumn, general(camera->solarLongitude().degrees()));
      setCell(row, SlantDistanceColumn, general(camera->SlantDistance()));
      setCell(row, LocalSolarTimeColumn, general(camera->LocalSolarTime()));
    }

    // What the sensor says whether or not its look ray met the target.
    CameraDistortionMap *distortion = camera->DistortionMap();
    setCell(row, UndistortedFocalXColumn, general(distortion->UndistortedFocalPlaneX()));
    setCell(row, UndistortedFocalYColumn, general(distortion->UndistortedFocalPlaneY()));
    // There is no stored Z to read, so it is the focal length times the Z direction: 500 with a
    // direction of -1 gives -500.
    setCell(row, UndistortedFocalZColumn,
            general(camera->FocalLength() * distortion->ZDirection()));
    setCell(row, FocalPlaneXColumn, general(camera->FocalPlaneMap()->FocalPlaneX()));
    setCell(row, FocalPlaneYColumn, general(camera->FocalPlaneMap()->FocalPlaneY()));
    setCell(row, RightAscensionColumn, general(camera->RightAscension()));
    setCell(row, DeclinationColumn, general(camera->Declination()));
    setCell(row, EphemerisTimeColumn, fixed(camera->time().Et()));
    setCell(row, UtcColumn, camera->time().UTC());
    double position[3];
    camera->instrumentPosition(position);
    setCell(row, SpacecraftXColumn, general(position[0]));
    setCell(row, SpacecraftYColumn, general(position[1]));
    setCell(row, SpacecraftZColumn, general(position[2]));
  }


  // Fills the ground columns from the map projection when there is no camera. A position that the
  // projection cannot convert leaves them all blank.
  void AdvancedTrackTool::writeProjectionColumns(MdiCubeViewport *cvp, double sample,
                                                 double line, int row) {
    Projection *projection = cvp->projection();
    if (!projection->SetWorld(sample, line)) return;

    // Whatever is not Triaxial is taken to be a ring projection. The static_cast checks nothing at
    // run time, so another kind of projection would need its own branch before this one.
    if (projection->projectionType() != Projection::Triaxial) {
      auto *rings = static_cast<RingPlaneProjection *>(projection);
      const double longitude = rings->UniversalRingLongitude();
      const double west = westOf(longitude);
      // Points on the ring plane get a constant latitude; longitude and radius alone tell them
      // apart.
      setCell(row, PlanetocentricLatColumn, "0.0");
      setCell(row, PlanetographicLatColumn, "0.0");
      setCell(row, EastLon360Column, fixed(longitude));
      setCell(row, EastLon180Column, fixed(RingPlaneProjection::To180Domain(longitude)));
      setCell(row, WestLon360Column, fixed(west));
      setCell(row, WestLon180Column, fixed(RingPlaneProjection::To180Domain(west)));
      setCell(row, LocalRadiusColumn, fixed(rings->UniversalRingRadius()));
      return;
    }

    auto *body = static_cast<TProjection *>(projection);
    const double latitude = body->UniversalLatitude();
    const double longitude = body->UniversalLongitude();
    const double graphic = body->ToPlanetographic(latitude);
    // On a sky map the coordinates are right ascension and declination, so those two columns are
    // written and the latitude, longitude and radius columns stay blank.
    if (projection->IsSky()) {
      setCell(row, RightAscensionColumn, fixed(body->Longitude()));
      setCell(row, DeclinationColumn, fixed(latitude));
      return;
    }
    const double west = westOf(longitude);
    setCell(row, PlanetocentricLatColumn, fixed(latitude));
    setCell(row, PlanetographicLatColumn, fixed(graphic));
    setCell(row, EastLon360Column, fixed(longitude));
    setCell(row, EastLon180Column, fixed(TProjection::To180Domain(longitude)));
    setCell(row, WestLon360Column, fixed(west));
    setCell(row, WestLon180Column, fixed(TProjection::To180Domain(west)));
    setCell(row, LocalRadiusColumn, fixed(body->LocalRadius()));
  }


  // Finds which input image a mosaic pixel came from, by reading its tracking band and looking the
  // value up in the InputImages table. The three results are left as the caller set them when the
  // cube holds no tracking, so the caller must initialize them.
  void AdvancedTrackTool::TrackMosaicOrigin(MdiCubeViewport *cvp, int line, int sample,
                                            int &index, QString &fileName,
                                            QString &serialNumber) {
    // A mosaic that could not be read is told once.
    if (m_unreadableMosaics.contains(cvp)) return;
    try {
      Cube *cube = cvp->cube();
      // A cube without this table is an ordinary image, so it returns quietly. Once the table
      // exists, a missing label object or group raises an exception and is reported below.
      if (!cube->hasTable("InputImages")) return;

      const PvlObject cubeObject = cube->label()->findObject("TaviCube");
      const PvlGroup bandBin = cubeObject.findGroup("BandBin");
      int trackingPosition = -1;
      // The name of the keyword that lists the bands is not assumed: each one in the group is
      // searched. The break leaves only the inner loop, so if several keywords hold the value, the
      // last one decides.
      for (int k = 0; k < bandBin.keywords(); k++) {
        const PvlKeyword &keyword = bandBin[k];
        for (int v = 0; v < keyword.size(); v++) {
          if (keyword[v] == "TRACKING") {
            trackingPosition = v;
            break;
          }
        }
      }
      // The origin band follows at least one data band.
      const int band = trackingPosition + 1;
      if (trackingPosition < 1 || band > cube->bandCount()) return;

      Buffer pixel(cube->sampleCount(), 1, 1, cube->pixelType());
      // The buffer starts at the wanted sample, so pixel[0] is the pixel under the mouse; the rest
      // of the buffer is not used.
      pixel.SetBasePosition(sample, line, band);
      cube->read(pixel);
      // A special value names no input (and has no integer to truncate to).
      if (IsSpecial(pixel[0])) return;
      index = static_cast<int>(pixel[0]);
      // Each pixel type stores the index with its own offset, which is removed here to get a
      // record number from 0. A byte value of 1 gives 0, a word value of -32750 gives 2, and an
      // integer or real value of -16777215 gives 0.
      switch (cube->pixelType()) {
        case UnsignedByte:
        case SignedByte:
          index -= 1;
          break;
        case UnsignedWord:
        case SignedWord:
          index += 32752;
          break;
        case UnsignedInteger:
        case SignedInteger:
        case Real:
          index += 16777215;
          break;
        default:
          break;
      }

      Table inputs("InputImages");
      cube->read(inputs);
      // An index outside the table selects no record: the names stay empty, but the number itself
      // still goes back to the caller.
      if (index >= 0 && index < inputs.Records()) {
        const TableRecord &record = inputs[index];
        // Records of other tables would be read past their last field.
        if (record.Fields() < 2) {
          throw IException(IException::UserError,
                           "The records of Table [InputImages] hold no file name and serial "
                           "number fields",
                           TAVI_FILEINFO);
        }
        fileName = QString(record[0]);
        serialNumber = QString(record[1]);
      }
    }
    catch (IException &e) {
      // The viewport is noted before the message box opens, because the box runs its own event
      // loop and another update could arrive meanwhile. The list holds QPointers, which turn null
      // when a viewport is destroyed, so a later viewport at the same address is not mistaken for
      // it.
      m_unreadableMosaics.append(cvp);
      fileName.clear();
      serialNumber.clear();
      QMessageBox::warning(qobject_cast<QWidget *>(parent()), "Warning", e.toString(),
                           QMessageBox::Ok);
    }
  }


  // Freezes the current block by moving on to the row after it. Nothing happens if the table is
  // hidden or the current row has no Id, as when the mouse is off the cube, so blank rows are not
  // recorded.
  void AdvancedTrackTool::record() {
    QTableWidget *table = m_tableWindow->table();
    if (table->isHidden()) return;
    const int current = m_tableWindow->currentRow();
    if (!table->item(current, IdColumn) || table->item(current, IdColumn)->text().isEmpty()) {
      return;
    }

    // The step is the size of the last block: from row 2 with three linked viewports the new
    // current row is 5. The loop below then adds rows until that one exists.
    m_tableWindow->setCurrentRow(current + m_numRows);
    m_tableWindow->setCurrentIndex(m_tableWindow->currentIndex() + m_numRows);
    while (m_tableWindow->currentRow() >= table->rowCount()) {
      const int row = table->rowCount();
      table->insertRow(row);
      for (int column = 0; column < table->columnCount(); column++) {
        table->setItem(row, column, new QTableWidgetItem(""));
      }
    }

    // Events still waiting for the table, such as those caused by the new rows, are delivered
    // first, so that the scroll works with the current layout.
    QCoreApplication::sendPostedEvents(table, 0);
    table->scrollToItem(table->item(m_tableWindow->currentRow(), 0),
                        QAbstractItemView::PositionAtCenter);

    const QTableWidgetItem *above = table->item(m_tableWindow->currentRow() - 1, IdColumn);
    // The row above ends the block just recorded, so an Id of 4 there makes the next one 5,
    // however many rows the block had.
    m_id = (above ? above->text().toInt() : 0) + 1;
  }


  // Continues the numbering after the rows above the current one. At row 0 it starts again from 0;
  // a missing or non-numeric Id above counts as 0 and gives 1.
  void AdvancedTrackTool::updateID() {
    const int current = m_tableWindow->currentRow();
    if (current == 0) {
      m_id = 0;
      return;
    }
    const QTableWidgetItem *above = m_tableWindow->table()->item(current - 1, IdColumn);
    m_id = (above ? above->text().toInt() : 0) + 1;
  }


  void AdvancedTrackTool::helpDialog() {
    QDialog *dialog = new QDialog(m_tableWindow);
    // Each call builds a new dialog, which is shown without blocking and deletes itself when
    // closed, so no pointer to it is kept.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QVBoxLayout *layout = new QVBoxLayout(dialog);
    layout->addWidget(new QLabel("<h3>Advanced Tracking Tool</h3>", dialog));

    QTabWidget *tabs = new QTabWidget(dialog);
    // Both widgets are created without a parent: setWidget hands the label to the scroll area, and
    // addTab hands the scroll area to the tabs.
    auto tab = [tabs](const QString &title, const QString &text) {
      QScrollArea *scroll = new QScrollArea;
      QLabel *label = new QLabel(text);
      label->setWordWrap(true);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      scroll->setWidget(label);
      scroll->setWidgetResizable(true);
      tabs->addTab(scroll, title);
    };
    tab("Record", "To record, click on the viewport of interest and press (r) while the mouse "
                  "is hovering over the image.");
    tab("Table Help",
        "In order to use <i>ctrl+c</i> to copy and <i>ctrl+v</i> to paste, you need to double "
        "click on the cell you are copying from (the text should be highlighted). Then double "
        "click on the cell you are pasting to (you should see a cursor if the cell is blank). "
        "When a cell is in this editing mode, most keyboard shortcuts work.");
    layout->addWidget(tabs);
    layout->addStretch();

    QPushButton *ok = new QPushButton("OK", dialog);
    connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    layout->addWidget(ok);
    dialog->show();
  }


  QString AdvancedTrackTool::settingsFileName() {
    return MainWindow::settingsFileName("advancedTrackTool");
  }


  void AdvancedTrackTool::readSettings() {
    QSettings settings(SettingsFile::checked(settingsFileName()), QSettings::NativeFormat);
    // The present value serves as the default, so a missing key changes nothing.
    m_showHelpOnStart = settings.value("showHelpOnStart", m_showHelpOnStart).toBool();
  }


  void AdvancedTrackTool::writeSettings() {
    // Must open the same file and use the same key as readSettings. QSettings writes the change
    // out at the latest when this local object is destroyed.
    QSettings settings(SettingsFile::checked(settingsFileName()), QSettings::NativeFormat);
    settings.setValue("showHelpOnStart", m_showHelpOnStart);
  }
}
