/*
 * Drives the tracking tool inside a viewer window with the signals and actions a user would cause,
 * then reads back the text of its table. A case opens cubes in the fixture's workspace, shows the
 * table, makes a viewport current and emits mouse moves on it. Expected cells come from that
 * viewport's own camera or projection, or from small cubes written with known contents. The order
 * matters: recording does nothing until the table has shown and a row was tracked. The cases share
 * two outside states, the tool's settings file, which the fixture removes at the start, and the
 * queue of answers for message boxes, which it checks at the end.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

#include "../../process/ProcessCubes.h"
#include "../tools/ToolWindowTesting.h"
#include "../viewer/GroundCubes.h"
#include "../viewer/ViewerTesting.h"
#include "AdvancedTrackTool.h"
#include "Camera.h"
#include "CameraPlugins.h"
#include "Cube.h"
#include "CubeAttributeInput.h"
#include "FileName.h"
#include "FramerCube.h"
#include "GuiScreenshot.h"
#include "MappingLabels.h"
#include "MdiCubeViewport.h"
#include "ModalAnswerer.h"
#include "PreferenceSetting.h"
#include "ProcessMosaic.h"
#include "Projection.h"
#include "RingPlaneProjection.h"
#include "SpecialPixel.h"
#include "TProjection.h"
#include "Table.h"
#include "TableField.h"
#include "TableMainWindow.h"
#include "TableRecord.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  using Track = AdvancedTrackTool;

  //! A mosaic process that opens its mosaic by file name.
  class FileMosaic : public ProcessMosaic {
    public:
      using ProcessMosaic::openMosaic;
  };

  /**
   * The tool in a viewer window; its table window is the tool's, shown as
   * the user would show it. Cases move the mouse by the viewport's signal.
   */
  class AdvancedTrackToolTest : public ToolWindowTest {
    protected:
      // The settings file remembers that the help was shown, so it is removed before the tool
      // exists; otherwise the first showing would depend on which case ran earlier.
      AdvancedTrackToolTest() : ToolWindowTest(QSize(800, 600)), framer(folder.path()) {
        installCameraPlugins();
        QFile::remove(Track::settingsFileName());
        tool = addTool(new AdvancedTrackTool(window.get()));
        tool->addTo(&menu);
        tool->addToPermanent(&permanent);
        table = tool->tableWindow();
        window->show();
      }

      // A message box that came up with no answer queued fails the case here, so a case that
      // expects a warning must queue its answer before it causes the warning.
      void TearDown() override {
        EXPECT_TRUE(answerer.unanswered().isEmpty());
      }

      // Adds a viewport for the cube and returns it as the last of the workspace's list. The fixed
      // window size and the centred scale keep the small cubes wholly in view, so that points on
      // them can be reached by the mouse.
      MdiCubeViewport *open(const QString &path, double scale = 1.0) {
        workspace->addCubeViewport(path);
        MdiCubeViewport *vp = workspace->cubeViewportList()->last();
        vp->parentWidget()->parentWidget()->resize(300, 260);
        QCoreApplication::processEvents();
        // Pixel centres lie at whole numbers, so a cube of 20 samples spans 0.5 to 20.5 and its
        // middle is 20 / 2 + 0.5 = 10.5.
        vp->setScale(scale, vp->cubeSamples() / 2.0 + 0.5, vp->cubeLines() / 2.0 + 0.5);
        // The pixel column is later compared with the viewport's gray pixel, so the image has to
        // be loaded before a case moves the mouse.
        EXPECT_TRUE(settle([vp] { return loaded(vp); }));
        return vp;
      }

      //! Shows the window (answering the first showing's help) and makes vp current.
      void showTable(MdiCubeViewport *vp) {
        table->showTable();
        // The help of a first showing is looked for among the table's children, so pending events
        // run before closeHelp searches for it.
        QCoreApplication::processEvents();
        closeHelp();
        tool->setCubeViewport(vp);
      }

      void closeHelp() {
        for (QDialog *dialog : table->findChildren<QDialog *>()) dialog->close();
      }

      // The result is in whole viewport pixels, so it need not convert back to exactly the same
      // sample and line; a case that needs the exact position converts the point back itself.
      QPoint at(MdiCubeViewport *vp, double sample, double line) const {
        int x = 0, y = 0;
        vp->cubeToViewport(sample, line, x, y);
        return QPoint(x, y);
      }

      QString cell(int row, int column) const {
        QTableWidgetItem *item = table->table()->item(row, column);
        return item ? item->text() : "<none>";
      }

      //! The columns of the row that hold text.
      QList<int> filled(int row) const {
        QList<int> columns;
        for (int c = 0; c < table->table()->columnCount(); c++) {
          if (!cell(row, c).isEmpty()) columns << c;
        }
        return columns;
      }

      QString mapCube(const QString &name, const PvlGroup &mapping) {
        return mappedCube(folder.filePath(name), mapping);
      }

      // Fifteen decimals in fixed notation, the form expected for latitudes, longitudes, radii and
      // projected coordinates.
      static QString f15(double value) {
        return QString::number(value, 'f', 15);
      }

      // Six significant digits, the form expected for samples, lines and angles: 5.0 gives "5" and
      // 123.4567 gives "123.457".
      static QString g6(double value) {
        return QString::number(value, 'g', 6);
      }

      FramerCube framer;
      ModalAnswerer answerer{"advanced-tracking"};
      AdvancedTrackTool *tool;
      TableMainWindow *table;
      QMenu menu{"&Options"};
      QToolBar permanent{"permanent"};
  };

  // Both ends are included, so range(2, 4) is 2, 3, 4; a last below the first gives an empty list.
  QList<int> range(int first, int last) {
    QList<int> list;
    for (int i = first; i <= last; i++) list << i;
    return list;
  }
}


TEST_F(AdvancedTrackToolTest, TheActionWindowAndColumnsAreTheTools) {
  ASSERT_EQ(menu.actions().size(), 1);
  QAction *action = menu.actions()[0];
  // The menu and the permanent tool bar must hold the same action object, so that its state cannot
  // differ between them.
  EXPECT_EQ(permanent.actions(), QList<QAction *>({action}));
  EXPECT_EQ(action->text(), "Tracking ...");
  EXPECT_EQ(action->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_T));
  EXPECT_FALSE(action->icon().isNull());
  EXPECT_TRUE(action->whatsThis().contains("Ctrl+T"));
  EXPECT_EQ(tool->menuName(), "&Options");
  EXPECT_EQ(tool->padAction(), nullptr);
  EXPECT_EQ(tool->toolBarWidget(), nullptr);
  EXPECT_TRUE(tool->isActive());

  EXPECT_EQ(table->windowTitle(), "Advanced Tracking");
  EXPECT_EQ(table->table()->columnCount(), 48);
  EXPECT_EQ(table->table()->rowCount(), 10);
  const QStringList some = {"Id", "Sample", "Line", "Band", "Pixel", "Planetocentric Latitude"};
  for (int c = 0; c < some.size(); c++) {
    EXPECT_EQ(table->table()->horizontalHeaderItem(c)->text(), some[c]);
  }
  // The leading space belongs to the header text that is expected.
  EXPECT_EQ(table->table()->horizontalHeaderItem(Track::UndistortedFocalZColumn)->text(),
            " Undistorted Focal Z");
  EXPECT_EQ(table->table()->horizontalHeaderItem(Track::NotesColumn)->text(), "Notes");
  const QList<QListWidgetItem *> entries = table->itemList();
  // There are fewer entries than the 48 columns because one entry can stand for several, as
  // "Sample:Line" does for two.
  ASSERT_EQ(entries.size(), 38);
  QStringList shown;
  for (QListWidgetItem *entry : entries) {
    if (entry->checkState() == Qt::Checked) shown << entry->text();
  }
  EXPECT_EQ(shown, QStringList({"Sample:Line", "Pixel", "Planetocentric Lat", "360 East Longitude",
                                "180 East Longitude"}));
  EXPECT_EQ(entries[28]->text(), "Ephemeris iTime");
  EXPECT_EQ(entries[29]->text(), "Local Solar iTime");
  EXPECT_EQ(entries[1]->toolTip(), "Sample and Line");
  EXPECT_EQ(entries[2]->toolTip(), "Band");
  EXPECT_EQ(table->statusBar()->currentMessage(),
            "To record press the R key  ---  Double click on a cell to enable crtl+c (copy) and "
            "ctrl+v (paste).");
  QStringList menus;
  for (QAction *entry : table->menuBar()->actions()) menus << entry->text();
  EXPECT_EQ(menus.last(), "&Help");
  // value(0) gives a null pointer for an empty menu, so the assertion below reports it instead of
  // the lookup failing.
  QAction *help = table->menuBar()->actions().last()->menu()->actions().value(0);
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->text(), "&Tool Help");
  EXPECT_EQ(help->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_H));
}


// A header is drawn bold, inside the style's margins, once its column holds
// a selected cell, as a tracked row of linked viewports is; each column is
// wide enough for its header so drawn (it was as wide as the plain text and
// 20 pixels, which cut "360 Positive East Longitude" and its like).
TEST_F(AdvancedTrackToolTest, EveryHeaderFitsItsColumnWhenDrawnBold) {
  table->showTable();
  QCoreApplication::processEvents();
  closeHelp();
  // A hidden column reports a width of 0, so all entries are checked to show their columns before
  // the widths are compared.
  for (QListWidgetItem *entry : table->itemList()) entry->setCheckState(Qt::Checked);
  QTableWidget *cells = table->table();
  cells->selectRow(0);
  QHeaderView *header = cells->horizontalHeader();
  QFont bold = header->font();
  bold.setBold(true);
  // The style keeps this margin on both sides of the text, hence twice the margin below: a text
  // 150 pixels wide with a margin of 4 needs a column of 158.
  const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  for (int c = 0; c < cells->columnCount(); c++) {
    const QString text = cells->horizontalHeaderItem(c)->text();
    EXPECT_GE(cells->columnWidth(c), QFontMetrics(bold).horizontalAdvance(text) + 2 * margin)
        << text.toStdString();
  }
  table->resize(1100, 300);
  cells->scrollToItem(cells->item(0, Track::EastLon360Column));
  QCoreApplication::processEvents();
  GuiScreenshot::save(table, "advanced-tracking-bold-headers");
}


TEST_F(AdvancedTrackToolTest, TheHelpComesAtTheFirstShowingOnlyAndShowingDecidesActivation) {
  menu.actions()[0]->trigger();
  QCoreApplication::processEvents();
  QList<QDialog *> helps = table->findChildren<QDialog *>();
  ASSERT_EQ(helps.size(), 1);
  QDialog *help = helps[0];
  EXPECT_TRUE(help->isVisible());
  // A modal help would keep the user from the table and the viewer while it is open.
  EXPECT_FALSE(help->isModal());
  EXPECT_EQ(help->findChild<QLabel *>()->text(), "<h3>Advanced Tracking Tool</h3>");
  QTabWidget *tabs = help->findChild<QTabWidget *>();
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->tabText(0), "Record");
  EXPECT_EQ(tabs->tabText(1), "Table Help");
  GuiScreenshot::save(help, "advanced-tracking-help");
  // The setting is read through a new QSettings object on the same file, and must already be false
  // while the help is still open.
  EXPECT_FALSE(QSettings(Track::settingsFileName(), QSettings::NativeFormat)
                   .value("showHelpOnStart")
                   .toBool());
  EXPECT_TRUE(tool->isActive());
  help->close();

  table->hide();
  EXPECT_FALSE(tool->isActive());
  table->showTable();
  EXPECT_TRUE(tool->isActive());
  QCoreApplication::processEvents();
  // A closed help may live on as a hidden child of the table window, so visible dialogs are
  // counted here and not children.
  int visible = 0;
  for (QDialog *dialog : table->findChildren<QDialog *>()) visible += dialog->isVisible();
  EXPECT_EQ(visible, 0);

  // A later start reads that it was shown.
  AdvancedTrackTool later(window.get());
  later.tableWindow()->showTable();
  QCoreApplication::processEvents();
  // Stricter than the count above: the second tool must not even have created a help dialog.
  EXPECT_TRUE(later.tableWindow()->findChildren<QDialog *>().isEmpty());
}
namespace {
  //! The columns every row inside a cube gets, whatever the cube.
  const QList<int> Always = {Track::IdColumn,       Track::SampleColumn,  Track::LineColumn,
                             Track::BandColumn,     Track::PixelColumn,   Track::PathColumn,
                             Track::FileNameColumn, Track::TrackMosaicIndexColumn};

  //! The columns a camera fills whether or not its look ray meets the target.
  const QList<int> SensorColumns = {Track::RightAscensionColumn, Track::DeclinationColumn,
                             Track::SpacecraftXColumn,    Track::SpacecraftYColumn,
                             Track::SpacecraftZColumn,    Track::FocalPlaneXColumn,
                             Track::FocalPlaneYColumn,    Track::UndistortedFocalXColumn,
                             Track::UndistortedFocalYColumn, Track::UndistortedFocalZColumn,
                             Track::EphemerisTimeColumn,  Track::UtcColumn};

  // filled() lists columns in ascending order and QList compares element by element, so expected
  // lists must be ascending too. The list is taken by value, which leaves the caller's constant
  // unchanged.
  QList<int> sorted(QList<int> columns) {
    std::sort(columns.begin(), columns.end());
    return columns;
  }

  // Duplicates are kept, so a column named in both lists would appear twice and never match a row;
  // the lists joined here must not overlap.
  QList<int> plus(QList<int> a, const QList<int> &b) {
    return sorted(a + b);
  }
}


TEST_F(AdvancedTrackToolTest, EachKindOfViewportFillsItsColumns) {
  // The kernels of the framing camera with the shape replaced by a ring plane, for a camera whose
  // look ray meets a plane and not a body.
  PvlGroup planeKernels = framer.navigation().kernelsGroup();
  planeKernels += PvlKeyword("ShapeModel", "RingPlane");
  PvlGroup sky = equirectangularMapping();
  sky += PvlKeyword("TargetName", "Sky");
  // Relies on the latitude and longitude columns being numbered without a gap from the first to
  // the last named here.
  const QList<int> lonLat = range(Track::PlanetocentricLatColumn, Track::WestLon180Column);
  const QList<int> projected = {Track::ProjectedXColumn, Track::ProjectedYColumn};
  const QList<int> ground =
      plus(lonLat, {Track::LocalRadiusColumn, Track::PointXColumn, Track::PointYColumn,
                    Track::PointZColumn, Track::ResolutionColumn, Track::PhaseColumn,
                    Track::IncidenceColumn, Track::EmissionColumn, Track::LocalIncidenceColumn,
                    Track::LocalEmissionColumn, Track::NorthAzimuthColumn,
                    Track::SunAzimuthColumn, Track::SolarLongitudeColumn,
                    Track::SpacecraftAzimuthColumn, Track::SlantDistanceColumn,
                    Track::LocalSolarTimeColumn});
  // A point on the plane is expected to fill the same columns as one on a body, except the north
  // azimuth.
  QList<int> onPlane = ground;
  onPlane.removeAll(Track::NorthAzimuthColumn);
  // A frame wide enough to see the limb: a pixel on the body and one beside it.
  const QString limb = framer.storedCube("limb.cub", FramerFrame{8, 8, 1024, 1, 1});
  // Both points start as (0, 0), which isNull() reports as not found; a found pixel cannot be
  // mistaken for that, since samples and lines count from 1.
  QPointF onBody, offBody;
  {
    // The block closes this cube before a viewport opens the same file.
    Cube cube;
    cube.open(limb);
    for (int s = 1; s <= 8; s++) {
      // SetImage tells whether the look ray of the pixel meets the target, and that picks the
      // point to assign. Later pixels overwrite earlier ones, so the last of each kind is kept.
      for (int l = 1; l <= 8; l++) {
        (cube.camera()->SetImage(s, l) ? onBody : offBody) = QPointF(s, l);
      }
    }
    ASSERT_FALSE(onBody.isNull());
    ASSERT_FALSE(offBody.isNull());
  }
  // One viewport kind: the cube, the sample and line to point at, and the exact columns to be
  // filled. A column too many fails the case just as a missing one does.
  struct Case {
    const char *name;
    QString path;
    QPointF at;
    QList<int> filled;
  } cases[] = {
      {"plain", writeCube(folder.filePath("plain.cub"), 20, 10), {7, 4}, Always},
      {"camera on the body", limb, onBody, plus(Always, plus(SensorColumns, ground))},
      {"camera off the body", limb, offBody, plus(Always, SensorColumns)},
      {"camera on a plane", framer.kernelCube("plane.cub", FramerFrame{8, 6, 128, 1, 1}, planeKernels),
       {4, 3}, plus(Always, plus(SensorColumns, onPlane))},
      {"body map", mapCube("map.cub", equirectangularMapping()), {7, 4},
       plus(Always, plus(lonLat, plus(projected, {Track::LocalRadiusColumn})))},
      {"sky map", mapCube("sky.cub", sky), {7, 4},
       plus(Always, plus(projected, {Track::RightAscensionColumn, Track::DeclinationColumn}))},
      {"ring map", mapCube("ring.cub", planarRingMapping()), {7, 4},
       plus(Always, plus(lonLat, plus(projected, {Track::LocalRadiusColumn})))},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    MdiCubeViewport *vp = open(c.path, 4.0);
    showTable(vp);
    const QPoint p = at(vp, c.at.x(), c.at.y());
    double sample = 0, line = 0;
    // The tool sees only the whole viewport pixel, so the expected position is converted back from
    // it. At scale 4 a viewport pixel covers a quarter of a cube pixel, and sample 7 may come back
    // slightly off.
    vp->viewportToCube(p.x(), p.y(), sample, line);
    emit vp->mouseMove(p);
    const int row = table->currentRow();
    EXPECT_EQ(filled(row), c.filled);
    EXPECT_EQ(cell(row, Track::IdColumn), "0");
    EXPECT_EQ(cell(row, Track::SampleColumn), g6(sample));
    EXPECT_EQ(cell(row, Track::LineColumn), g6(line));
    EXPECT_EQ(cell(row, Track::BandColumn), "1");
    // Adding 0.5 and truncating picks the pixel that holds the position: 6.6 becomes 7.1 and then
    // 7, 7.4 becomes 7.9 and then 7.
    EXPECT_EQ(cell(row, Track::PixelColumn),
              PixelToString(vp->grayPixel(int(sample + 0.5), int(line + 0.5))));
    EXPECT_EQ(cell(row, Track::PathColumn), FileName(c.path).path());
    EXPECT_EQ(cell(row, Track::FileNameColumn), FileName(c.path).name());
    // A cube that is no tracked mosaic gets the index -1 and not a blank, which is why this column
    // is among those filled for any cube.
    EXPECT_EQ(cell(row, Track::TrackMosaicIndexColumn), "-1");

    if (Camera *camera = vp->camera()) {
      // The camera holds one current position, so it is set to the point before its time is read.
      // The time is expected off the body too, where SetImage returns false.
      EXPECT_EQ(cell(row, Track::UtcColumn), [&] {
        camera->SetImage(sample, line);
        return camera->time().UTC();
      }());
      // Ground values exist only where the look ray meets the target; for the point off the body
      // the list of filled columns has already shown them blank.
      if (camera->SetImage(sample, line)) {
        const double lon = camera->UniversalLongitude();
        EXPECT_EQ(cell(row, Track::PlanetocentricLatColumn), f15(camera->UniversalLatitude()));
        EXPECT_EQ(cell(row, Track::EastLon360Column), f15(lon));
        EXPECT_EQ(cell(row, Track::WestLon360Column), f15(360.0 - lon));
        // A longitude of 237.25 gives 122.75 west and -122.75 in the 180 domain, while exactly 180
        // stays 180.
        EXPECT_EQ(cell(row, Track::EastLon180Column), f15(lon > 180 ? lon - 360 : lon));
        EXPECT_EQ(cell(row, Track::IncidenceColumn), g6(camera->IncidenceAngle()));
        EXPECT_EQ(cell(row, Track::LocalRadiusColumn), f15(camera->LocalRadius().meters()));
      }
    }
    else if (Projection *projection = vp->projection()) {
      // XCoord, YCoord and the ground values below describe the position last set, so this call
      // has to come first.
      ASSERT_TRUE(projection->SetWorld(sample, line));
      EXPECT_EQ(cell(row, Track::ProjectedXColumn), f15(projection->XCoord()));
      EXPECT_EQ(cell(row, Track::ProjectedYColumn), f15(projection->YCoord()));
      if (projection->projectionType() != Projection::Triaxial) {
        // On a ring plane both latitudes are the fixed text "0.0", not a zero with fifteen
        // decimals.
        EXPECT_EQ(cell(row, Track::PlanetocentricLatColumn), "0.0");
        EXPECT_EQ(cell(row, Track::PlanetographicLatColumn), "0.0");
        EXPECT_EQ(cell(row, Track::LocalRadiusColumn),
                  f15(static_cast<RingPlaneProjection *>(projection)->UniversalRingRadius()));
      }
      else if (projection->IsSky()) {
        EXPECT_EQ(cell(row, Track::RightAscensionColumn),
                  f15(static_cast<TProjection *>(projection)->Longitude()));
      }
      else {
        // The casts rest on the cases above: a triaxial projection is a TProjection, and the only
        // other kind used here is the ring plane's.
        auto *body = static_cast<TProjection *>(projection);
        EXPECT_EQ(cell(row, Track::PlanetocentricLatColumn), f15(body->UniversalLatitude()));
        EXPECT_EQ(cell(row, Track::PlanetographicLatColumn),
                  f15(body->ToPlanetographic(body->UniversalLatitude())));
        EXPECT_EQ(cell(row, Track::LocalRadiusColumn), f15(body->LocalRadius()));
      }
    }
    if (QString(c.name) == "camera on the body") {
      table->resize(1100, 360);
      QCoreApplication::processEvents();
      GuiScreenshot::save(table, "advanced-tracking-window");
    }

    // Outside the cube the whole row stays blank, the Id too.
    emit vp->mouseMove(at(vp, vp->cubeSamples() + 1.0, c.at.y()));
    // Nothing was recorded in between, so the move outside writes to the same row that was filled
    // above.
    EXPECT_TRUE(filled(row).isEmpty());
  }
}


TEST_F(AdvancedTrackToolTest, LinkedViewportsFillARowEachAndRFreezesThemAsARecord) {
  MdiCubeViewport *a = open(writeCube(folder.filePath("a.cub"), 20, 10));
  // This viewport stays unlinked, to show that it gets no row.
  open(writeCube(folder.filePath("b.cub"), 20, 10));
  MdiCubeViewport *c = open(writeCube(folder.filePath("c.cub"), 20, 10));
  QAction *recordKey = nullptr;
  // The record action is found by its shortcut among the viewer window's actions, not the table's,
  // as that is where the key must work.
  for (QAction *action : window->actions()) {
    if (action->shortcut() == QKeySequence(Qt::Key_R)) recordKey = action;
  }
  ASSERT_NE(recordKey, nullptr);

  // Nothing is recorded before the window has shown, nor before a row was tracked.
  recordKey->trigger();
  EXPECT_EQ(table->currentRow(), 0);
  showTable(c);
  recordKey->trigger();
  EXPECT_EQ(table->currentRow(), 0);

  a->setLinked(true);
  c->setLinked(true);
  emit c->mouseMove(at(c, 5, 5));
  // The rows follow the order of the viewports, not the mouse: it moves over c, yet a comes first.
  EXPECT_EQ(cell(0, Track::FileNameColumn), "a.cub");
  EXPECT_EQ(cell(1, Track::FileNameColumn), "c.cub");
  EXPECT_EQ(cell(2, Track::FileNameColumn), "");
  // The selected row is that of the viewport under the mouse, here c in row 1.
  EXPECT_TRUE(table->table()->item(1, 0)->isSelected());

  recordKey->trigger();
  // The record took rows 0 and 1, so the current row moves on by two.
  EXPECT_EQ(table->currentRow(), 2);
  emit c->mouseMove(at(c, 6, 5));
  // Linked rows of one record share an Id; it counts records, not rows.
  EXPECT_EQ(cell(2, Track::IdColumn), "1");
  EXPECT_EQ(cell(3, Track::IdColumn), "1");
  // The frozen row keeps sample 5 although the mouse has since moved to 6.
  EXPECT_EQ(cell(0, Track::SampleColumn), g6(5));

  // Leaving clears the record's rows, and only those.
  emit c->mouseLeave();
  EXPECT_TRUE(filled(2).isEmpty());
  EXPECT_TRUE(filled(3).isEmpty());
  EXPECT_FALSE(filled(1).isEmpty());

  // Unlinked, one row; records past the last row add rows.
  c->setLinked(false);
  // Row 9 is the last of the ten initial rows, so the next record needs an eleventh.
  table->setCurrentRow(9);
  emit c->mouseMove(at(c, 7, 5));
  recordKey->trigger();
  EXPECT_EQ(table->currentRow(), 10);
  EXPECT_EQ(table->table()->rowCount(), 11);
  emit c->mouseMove(at(c, 7, 5));
  // Two records were made, with Ids 0 and 1; the rows cleared by leaving used up no Id, so this
  // one is 2.
  EXPECT_EQ(cell(10, Track::IdColumn), "2");

  // A loaded table numbers on from the row above the current one.
  table->setCurrentRow(4);
  table->table()->item(3, Track::IdColumn)->setText("7");
  // The signal alone makes the tool number again, from the 7 put into row 3; no file is read.
  emit table->fileLoaded();
  emit c->mouseMove(at(c, 7, 5));
  EXPECT_EQ(cell(4, Track::IdColumn), "8");
  table->setCurrentRow(0);
  emit table->fileLoaded();
  emit c->mouseMove(at(c, 7, 5));
  // Row 0 has no row above it to continue from, so the numbering starts over at 0.
  EXPECT_EQ(cell(0, Track::IdColumn), "0");
}


TEST_F(AdvancedTrackToolTest, ACubeNamedThroughAVariableShowsItsExpandedFolder) {
  // The variable has to be defined before the viewport opens, since the cube's name is only
  // expanded through it.
  setPreference("DataDirectory", "Tracked", folder.path());
  writeCube(folder.filePath("named.cub"), 20, 10);
  MdiCubeViewport *vp = open("$Tracked/named.cub");
  showTable(vp);
  emit vp->mouseMove(at(vp, 3, 3));
  EXPECT_EQ(cell(table->currentRow(), Track::PathColumn), folder.path());
  EXPECT_EQ(cell(table->currentRow(), Track::FileNameColumn), "named.cub");
}


namespace {
  //! A tracked mosaic of two one-band inputs, written by the mosaic code in the pixel type.
  QString trackedMosaic(const QString &folder, PixelType type) {
    const QString mosaic = folder + "/mosaic.cub";
    // The mosaic starts all Null with two bands: the inputs have a single band, and the other is
    // for the origin of each pixel.
    makeCube(mosaic, 4, 1, 2, [](int, int, int) { return Null; }, type);
    // The inputs hold 11, 12 and 21, 22, so their pixels are distinct in the mosaic.
    makeCube(folder + "/first.cub", 2, 1, 1, [](int s, int, int) { return 10.0 + s; });
    makeCube(folder + "/second.cub", 2, 1, 1, [](int s, int, int) { return 20.0 + s; });
    int sample = 1;
    for (const QString &input : {QString("first.cub"), QString("second.cub")}) {
      FileMosaic process;
      process.SetBandBinMatch(false);
      process.SetTrackFlag(true);
      // Only the first input starts the tracking; with the flag set again the second would not be
      // added to the list the first one began.
      process.SetCreateFlag(sample == 1);
      process.openMosaic(mosaic);
      process.SetInputCube(folder + "/" + input, CubeAttributeInput(), 1, 1, 1, -1, -1, -1);
      // The inputs are two samples wide and go to samples 1 and 3, so the first fills samples 1
      // and 2 and the second 3 and 4.
      process.StartProcess(sample, 1, 1);
      process.EndProcess();
      sample += 2;
    }
    return mosaic;
  }
}


TEST_F(AdvancedTrackToolTest, ATrackedMosaicNamesTheInputOfEachPixel) {
  // The origin is stored in the mosaic's own pixel type, so reading it back to an index from 0 is
  // checked for each type.
  for (PixelType type : {UnsignedByte, SignedWord, Real}) {
    SCOPED_TRACE(type);
    const QString path = trackedMosaic(folder.path(), type);
    MdiCubeViewport *vp = open(path, 8.0);
    showTable(vp);
    struct Point {
      int sample;
      QString index, file;
    } points[] = {{1, "0", "first.cub"}, {2, "0", "first.cub"}, {3, "1", "second.cub"},
                  {4, "1", "second.cub"}};
    for (const Point &point : points) {
      emit vp->mouseMove(at(vp, point.sample, 1));
      const int row = table->currentRow();
      EXPECT_EQ(cell(row, Track::TrackMosaicIndexColumn), point.index) << point.sample;
      EXPECT_EQ(cell(row, Track::TrackMosaicFileNameColumn), point.file);
      EXPECT_EQ(cell(row, Track::TrackMosaicSerialNumberColumn), "Unknown");
    }
    qobject_cast<QWidget *>(vp->parentWidget()->parentWidget())->close();
    // The next round writes the same mosaic file, so the closed window's pending events run before
    // that.
    QTest::qWait(0);
  }
}


TEST_F(AdvancedTrackToolTest, AnOriginInTheFirstPositionOrADamagedTableIsNotTracked) {
  const QString path = trackedMosaic(folder.path(), Real);
  {
    // The origin band named first in its keyword is not taken for one.
    Cube cube;
    cube.open(path, "rw");
    PvlGroup &bandBin = cube.label()->findObject("TaviCube").findGroup("BandBin");
    PvlKeyword filters("FilterName");
    filters += "TRACKING";
    filters += "NA";
    bandBin.addKeyword(filters, PvlContainer::Replace);
  }
  MdiCubeViewport *first = open(path, 8.0);
  showTable(first);
  emit first->mouseMove(at(first, 1, 1));
  EXPECT_EQ(cell(table->currentRow(), Track::TrackMosaicIndexColumn), "-1");
  EXPECT_EQ(cell(table->currentRow(), Track::TrackMosaicFileNameColumn), "");

  // A table that cannot be read warns once; later moves leave the columns blank.
  QDir(folder.path()).mkdir("damaged");
  // A folder of its own keeps this mosaic apart from the first, which is still open in a viewport.
  const QString damaged = trackedMosaic(folder.filePath("damaged"), Real);
  {
    Cube cube;
    cube.open(damaged, "rw");
    Pvl *label = cube.label();
    for (int i = 0; i < label->objects(); i++) {
      PvlObject &object = label->object(i);
      if (object.name() == "Table" && QString(object["Name"]) == "InputImages") {
        // Only the type of the table's first field is spoiled; the pixels and the origin band stay
        // intact.
        object.findGroup("Field")["Type"].setValue("Nonsense");
      }
    }
  }
  MdiCubeViewport *vp = open(damaged, 8.0);
  tool->setCubeViewport(vp);
  const size_t before = answerer.seen().size();
  // The warning waits for its answer inside the mouse move, so the answer is queued before the
  // signal is emitted.
  answerer.answer("OK");
  emit vp->mouseMove(at(vp, 3, 1));
  ASSERT_EQ(answerer.seen().size(), before + 1);
  EXPECT_EQ(answerer.seen().back().title, "Warning");
  EXPECT_TRUE(answerer.seen().back().text.contains("Unable to read Table [InputImages]"));
  const int row = table->currentRow();
  // The index comes from the origin band, so it is still shown for the move that warned; only the
  // file name needs the table.
  EXPECT_EQ(cell(row, Track::TrackMosaicIndexColumn), "1");
  EXPECT_EQ(cell(row, Track::TrackMosaicFileNameColumn), "");
  EXPECT_EQ(cell(row, Track::FileNameColumn), "mosaic.cub");

  for (double sample : {1.0, 4.0}) {
    emit vp->mouseMove(at(vp, sample, 1));
    EXPECT_EQ(cell(row, Track::TrackMosaicIndexColumn), "");
    EXPECT_EQ(cell(row, Track::TrackMosaicFileNameColumn), "");
    EXPECT_EQ(cell(row, Track::SampleColumn), g6(sample));
  }
  // The count has not changed since the first warning, so the two later moves raised none.
  EXPECT_EQ(answerer.seen().size(), before + 1);
}


// A table of inputs whose records hold a file name alone has no serial number to give.
TEST_F(AdvancedTrackToolTest, InputRecordsWithoutASerialNumberFieldAreNotRead) {
  const QString path = trackedMosaic(folder.path(), Real);
  {
    TableRecord record;
    record += TableField("FileName", TableField::Text, 20);
    Table inputs("InputImages", record);
    for (const char *name : {"first.cub", "second.cub"}) {
      record[0] = name;
      inputs += record;
    }
    Cube cube;
    cube.open(path, "rw");
    // The new table has the name of the one the mosaic code wrote and so takes its place; its two
    // records hold only a file name of up to 20 characters.
    cube.write(inputs);
  }
  MdiCubeViewport *vp = open(path, 8.0);
  showTable(vp);
  const size_t before = answerer.seen().size();
  answerer.answer("OK");
  emit vp->mouseMove(at(vp, 3, 1));
  ASSERT_EQ(answerer.seen().size(), before + 1);
  EXPECT_EQ(answerer.seen().back().title, "Warning");
  EXPECT_TRUE(answerer.seen().back().text.contains("Table [InputImages]"))
      << answerer.seen().back().text.toStdString();
  const int row = table->currentRow();
  EXPECT_EQ(cell(row, Track::TrackMosaicIndexColumn), "1");
  EXPECT_EQ(cell(row, Track::TrackMosaicFileNameColumn), "");
  EXPECT_EQ(cell(row, Track::TrackMosaicSerialNumberColumn), "");
}


TEST_F(AdvancedTrackToolTest, TheRKeyOfTheViewerWindowRecords) {
  MdiCubeViewport *vp = open(writeCube(folder.filePath("plain.cub"), 20, 10));
  showTable(vp);
  emit vp->mouseMove(at(vp, 3, 3));
  window->activateWindow();
  QApplication::setActiveWindow(window.get());
  // Qt delivers a window shortcut only while the window is active, so the key is not pressed
  // before that is certain. The other cases trigger the action directly and do not test this path.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 2000));
  QTest::keyClick(window.get(), Qt::Key_R);
  EXPECT_EQ(table->currentRow(), 1);
}
