/*
 * Builds small control networks in memory, wraps their points in PointParentItem or PointLeafItem,
 * and checks what the cells show, accept and refuse. Cells are addressed by column title, so the
 * title lookup of AbstractPointItem lies under most reads and edits here. EditedPoint prepares the
 * point in a chosen starting state and owns its network; it is declared before the items that
 * refer to its point, so that it outlives them. Edits go in through setData() and are read back as
 * formatted text from the same item.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "AbstractPointItem.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Distance.h"
#include "EditorNetworks.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "Latitude.h"
#include "Longitude.h"
#include "PointLeafItem.h"
#include "PointParentItem.h"
#include "SurfacePoint.h"
#include "TableColumn.h"
#include "TableColumnList.h"

using namespace Tavi;
using namespace Tavi::Testing;
using namespace Tavi::ZeruRir;

namespace {
  // Takes degrees and meters and sets no sigmas. A position made here therefore shows NULL in its
  // sigma columns until sigmas are added separately.
  SurfacePoint groundPoint(double lat, double lon, double meters) {
    return SurfacePoint(Latitude(lat, Angle::Degrees), Longitude(lon, Angle::Degrees),
                        Distance(meters, Distance::Meters));
  }

  //! How the edited point starts.
  enum class Start {
    Full,        //!< every value set, a priori sigmas too
    Locked,      //!< the same, edit-locked
    Bare,        //!< no a priori or adjusted position
    Positioned,  //!< an a priori position without sigmas
    NoRadii      //!< an a priori position in a network without target radii
  };

  /**
   * P1 of a two-point network over Mars, set up as a case starts it. The
   * a priori sigmas are set after the point joined the network, whose
   * target radii make meters possible.
   */
  class EditedPoint {
    public:
      // Fills the point in stages and returns as soon as the requested state is reached: Bare
      // stops before any position, Positioned and NoRadii stop after the a priori position, and
      // only Full and Locked run to the end. A new state has to be placed with these early returns
      // in mind.
      explicit EditedPoint(Start start)
          : m_network(twoPointNetwork(start == Start::NoRadii ? QString() : "Mars")),
            m_point(m_network->GetPoint(0)) {
        if (start == Start::Bare) return;
        m_point->SetAprioriSurfacePoint(groundPoint(-5.0, 350.0, 3390000.0));
        if (start == Start::Positioned || start == Start::NoRadii) return;

        // This is a local copy, so the sigmas set on it reach the point only through the second
        // SetAprioriSurfacePoint() below.
        SurfacePoint apriori = m_point->GetAprioriSurfacePoint();
        // The order is latitude, longitude, radius. The three values differ so that a column
        // reading the wrong sigma shows up: 100 must appear under latitude, 200 under longitude
        // and 300 under radius.
        apriori.SetSphericalSigmasDistance(Distance(100.0, Distance::Meters),
                                           Distance(200.0, Distance::Meters),
                                           Distance(300.0, Distance::Meters));
        m_point->SetAprioriSurfacePoint(apriori);
        // Differs from the a priori position in all three coordinates, so a cell that reads the
        // wrong one of the two positions fails its comparison.
        m_point->SetAdjustedSurfacePoint(groundPoint(10.0, 20.0, 3396190.0));
        m_point->SetType(ControlPoint::Constrained);
        m_point->SetAprioriSurfacePointSource(ControlPoint::SurfacePointSource::Basemap);
        m_point->SetAprioriSurfacePointSourceFile("base.cub");
        m_point->SetAprioriRadiusSource(ControlPoint::RadiusSource::DEM);
        m_point->SetAprioriRadiusSourceFile("dem.cub");
        m_point->SetRejected(true);
        m_point->SetChooserName("tester");
        m_point->SetDateTime("2020-01-02T03:04:05");
        // The lock comes last, once every value is in place, so that Full and Locked differ in
        // nothing but the lock.
        m_point->SetEditLock(start == Start::Locked);
      }

      ControlNet &network() { return *m_network; }
      // Borrowed from the network and never reset here, so it must not be used once the point has
      // been deleted from the network.
      ControlPoint *point() { return m_point; }

    private:
      // Must stay declared before m_point: members are initialized in declaration order, and
      // m_point is fetched from this network.
      std::unique_ptr<ControlNet> m_network;
      ControlPoint *m_point;
  };

  class PointItems : public ::testing::Test {
    protected:
      void SetUp() override {
        // Expected cells are compared as text with comma grouping and a decimal point, such as
        // 3,396,190.000000, so the number format has to be settled before a test formats anything.
        useEnglishNumbers();
      }
  };
}

TEST_F(PointItems, TheColumnsAndTheirFlags) {
  std::unique_ptr<TableColumnList> columns(AbstractPointItem::createColumns());
  ASSERT_EQ(24, columns->size());
  QStringList readOnly, structure;
  // The index doubles as the enum value, so the list must hold the columns in enum order. Titles
  // are checked in both directions, from column to title and back.
  for (int i = 0; i < columns->size(); i++) {
    TableColumn *column = (*columns)[i];
    EXPECT_EQ(AbstractPointItem::getColumnName(AbstractPointItem::Column(i)), column->getTitle());
    EXPECT_EQ(AbstractPointItem::Column(i), AbstractPointItem::getColumn(column->getTitle()));
    if (column->isReadOnly()) readOnly << column->getTitle();
    if (column->hasNetworkStructureEffect()) structure << column->getTitle();
  }
  EXPECT_EQ(QStringList({"Date Time", "Adjusted SP Lat", "Adjusted SP Lon", "Adjusted SP Radius",
                         "Adjusted SP Lat Sigma", "Adjusted SP Lon Sigma",
                         "Adjusted SP Radius Sigma", "Trueup Rejected"}),
            readOnly);
  EXPECT_EQ(QStringList({"Ignored"}), structure);
  // Valid columns run from 0 to 23, so 24 is the first value past the end; it gives an empty title
  // and no error.
  EXPECT_EQ("", AbstractPointItem::getColumnName(AbstractPointItem::Column(24)));
  // The reverse lookup is stricter: it respects case, so "point id" does not find "Point ID" and
  // throws.
  expectError([]() { AbstractPointItem::getColumn("point id"); }, IException::ProgrammerError,
              "Column title [point id] does not match any of the defined column types");
  // The unique_ptr frees the list, this loop the columns in it. It has to come last, because the
  // list holds dangling pointers afterwards.
  for (int i = 0; i < columns->size(); i++) delete (*columns)[i];
}

TEST_F(PointItems, EveryColumnShowsItsValue) {
  EditedPoint edited(Start::Full);
  PointParentItem item(edited.point(), 7);
  const struct {
    const char *title;
    const char *shown;
  } cells[] = {{"Point ID", "P1"},
               {"Point Type", "Constrained"},
               {"Chooser Name", "tester"},
               {"Date Time", "2020-01-02T03:04:05"},
               {"Edit Lock", "No"},
               {"Ignored", "No"},
               {"Reference", "S1"},
               {"Adjusted SP Lat", "10.000000"},
               {"Adjusted SP Lon", "20.000000"},
               {"Adjusted SP Radius", "3,396,190.000000"},
               {"Adjusted SP Lat Sigma", "NULL"},
               {"Adjusted SP Lon Sigma", "NULL"},
               {"Adjusted SP Radius Sigma", "NULL"},
               {"A Priori SP Lat", "-5.000000"},
               {"A Priori SP Lon", "350.000000"},
               {"A Priori SP Radius", "3,390,000.000000"},
               {"A Priori SP Lat Sigma", "100.000000"},
               {"A Priori SP Lon Sigma", "200.000000"},
               {"A Priori SP Radius Sigma", "300.000000"},
               {"A Priori SP Source", "Basemap"},
               {"A Priori SP Source File", "base.cub"},
               {"A Priori Radius Source", "DEM"},
               {"A Priori Radius Source File", "dem.cub"},
               {"Trueup Rejected", "Yes"}};
  // Ties the table to the enum: a column added without a row here stops the test before the loop.
  ASSERT_EQ(AbstractPointItem::COLS, int(sizeof(cells) / sizeof(cells[0])));
  for (const auto &cell : cells) {
    SCOPED_TRACE(cell.title);
    EXPECT_EQ(cell.shown, item.getFormattedData(cell.title));
    const AbstractPointItem::Column column = AbstractPointItem::getColumn(cell.title);
    // Relies on the coordinate and sigma columns lying side by side in the enum. The type does not
    // depend on a value being set: an adjusted sigma is shown as NULL and is still a Double.
    const bool numeric = column >= AbstractPointItem::AdjustedSPLat &&
                         column <= AbstractPointItem::APrioriSPRadiusSigma;
    EXPECT_EQ(numeric ? QVariant::Double : QVariant::String, item.getData(cell.title).type());
  }
  // Without a title the item answers with the point's id.
  EXPECT_EQ("P1", item.getFormattedData());
  EXPECT_EQ(AbstractTreeItem::Point, item.getPointerType());
  EXPECT_EQ(edited.point(), item.getPointer());
  EXPECT_TRUE(item.hasPoint(edited.point()));
  EXPECT_FALSE(item.hasPoint(edited.network().GetPoint(1)));
  expectError([&]() { item.getData("Sample"); }, IException::ProgrammerError,
              "Column title [Sample] does not match any of the defined column types");
}

TEST_F(PointItems, APointWithoutMeasuresShowsNoReference) {
  ControlNet network;
  network.AddPoint(new ControlPoint("Lonely"));
  PointLeafItem item(network.GetPoint(0), 7);
  // Two kinds of nothing are told apart: a missing reference is an invalid QVariant shown as empty
  // text, while an unset coordinate is shown as NULL.
  EXPECT_FALSE(item.getData("Reference").isValid());
  EXPECT_EQ("", item.getFormattedData("Reference"));
  EXPECT_EQ("NULL", item.getFormattedData("A Priori SP Lat"));
  // The width is 48 here: the 7 given to the constructor plus one, times the 6 letters of
  // "Lonely".
  EXPECT_EQ((7 + 1) * 6, item.getDataWidth());
}

// Each row types one text into one cell of a fresh point. A locked point ignores a new id without
// an error, so P1 stays P1, yet its lock can still be changed. The column's read-only flag does
// not stop setData(): Date Time and Adjusted SP Lat both take new values, whereas Trueup Rejected
// stays Yes.
TEST_F(PointItems, EditsWriteThroughThePoint) {
  using Cells = QList<QPair<QString, QString>>;
  const QString invalidValue = "Latitude, longitude, or radius is an invalid value.";
  // Matching of typed words differs by column. Only the exact "Yes" sets Edit Lock or Ignored;
  // "yes" on a locked point unlocks it. Point Type respects case and throws on "fixed", keeping
  // the old type. The sources ignore case, and an unknown one such as "bogus" becomes None without
  // an error.
  const struct {
    const char *title;
    Start start;
    const char *typed;
    // Lists neighboring cells too, because one edit can fill or clear others. On a bare point, a
    // priori latitude 10 brings longitude 0 and radius 10,000. With no sigmas yet, longitude sigma
    // 5 gives the other two 10,000, while typing null into one sigma clears all three.
    Cells after;
    // Read only when the error text is not empty; in the other rows it is a filler.
    IException::ErrorType errorType;
    // Empty means that setData() must succeed.
    QString error;
  } edits[] = {
      {"Point ID", Start::Full, "P9", {{"Point ID", "P9"}}, IException::UserError, ""},
      {"Point ID", Start::Locked, "P9", {{"Point ID", "P1"}}, IException::UserError, ""},
      {"Point Type", Start::Full, "Fixed", {{"Point Type", "Fixed"}}, IException::UserError, ""},
      {"Point Type", Start::Full, "fixed", {{"Point Type", "Constrained"}},
       IException::ProgrammerError,
       "There is no PointType that has a string representation of \"fixed\"."},
      {"Chooser Name", Start::Full, "someone", {{"Chooser Name", "someone"}},
       IException::UserError, ""},
      {"Date Time", Start::Full, "2021-05-06T07:08:09", {{"Date Time", "2021-05-06T07:08:09"}},
       IException::UserError, ""},
      {"Edit Lock", Start::Full, "Yes", {{"Edit Lock", "Yes"}}, IException::UserError, ""},
      {"Edit Lock", Start::Locked, "yes", {{"Edit Lock", "No"}}, IException::UserError, ""},
      {"Ignored", Start::Full, "Yes", {{"Ignored", "Yes"}}, IException::UserError, ""},
      {"Ignored", Start::Full, "YES", {{"Ignored", "No"}}, IException::UserError, ""},
      {"Reference", Start::Full, "S3", {{"Reference", "S3"}}, IException::UserError, ""},
      {"Reference", Start::Full, "S9", {{"Reference", "S1"}}, IException::ProgrammerError,
       "Point [P1] has no measure with serial number [S9]"},
      {"Adjusted SP Lat", Start::Full, "15",
       {{"Adjusted SP Lat", "15.000000"}, {"Adjusted SP Lon", "20.000000"}},
       IException::UserError, ""},
      {"Adjusted SP Radius", Start::Full, "null", {{"Adjusted SP Radius", "3,396,190.000000"}},
       IException::UserError, invalidValue},
      {"Adjusted SP Lat", Start::Bare, "15", {{"Adjusted SP Lat", "NULL"}},
       IException::UserError, invalidValue},
      {"Adjusted SP Lat Sigma", Start::Full, "1", {}, IException::ProgrammerError,
       "Cannot set adjusted surface point latitude sigma"},
      {"Adjusted SP Lon Sigma", Start::Full, "1", {}, IException::ProgrammerError,
       "Cannot set adjusted surface point longitude sigma"},
      {"Adjusted SP Radius Sigma", Start::Full, "1", {}, IException::ProgrammerError,
       "Cannot set adjusted surface point radius sigma"},
      {"A Priori SP Lat", Start::Bare, "null", {{"A Priori SP Lat", "NULL"}},
       IException::UserError, invalidValue},
      {"A Priori SP Lat", Start::Bare, "10",
       {{"A Priori SP Lat", "10.000000"},
        {"A Priori SP Lon", "0.000000"},
        {"A Priori SP Radius", "10,000.000000"}},
       IException::UserError, ""},
      {"A Priori SP Radius", Start::Bare, "5000",
       {{"A Priori SP Lat", "0.000000"},
        {"A Priori SP Lon", "0.000000"},
        {"A Priori SP Radius", "5,000.000000"}},
       IException::UserError, ""},
      {"A Priori SP Lon", Start::Full, "12.5",
       {{"A Priori SP Lat", "-5.000000"},
        {"A Priori SP Lon", "12.500000"},
        {"A Priori SP Radius", "3,390,000.000000"}},
       IException::UserError, ""},
      {"A Priori SP Lon Sigma", Start::Positioned, "5",
       {{"A Priori SP Lat Sigma", "10,000.000000"},
        {"A Priori SP Lon Sigma", "5.000000"},
        {"A Priori SP Radius Sigma", "10,000.000000"}},
       IException::UserError, ""},
      {"A Priori SP Radius Sigma", Start::Full, "7",
       {{"A Priori SP Lat Sigma", "100.000000"},
        {"A Priori SP Lon Sigma", "200.000000"},
        {"A Priori SP Radius Sigma", "7.000000"}},
       IException::UserError, ""},
      {"A Priori SP Lon Sigma", Start::Full, "null",
       {{"A Priori SP Lat Sigma", "NULL"},
        {"A Priori SP Lon Sigma", "NULL"},
        {"A Priori SP Radius Sigma", "NULL"}},
       IException::UserError, ""},
      {"A Priori SP Lat Sigma", Start::NoRadii, "5", {{"A Priori SP Lat Sigma", "NULL"}},
       IException::ProgrammerError,
       "In order to use sigmas in meter units, the equitorial radius must be set with a call "
       "to SetRadii or an appropriate constructor"},
      {"A Priori SP Source", Start::Full, "reference", {{"A Priori SP Source", "Reference"}},
       IException::UserError, ""},
      {"A Priori SP Source", Start::Full, "bogus", {{"A Priori SP Source", "None"}},
       IException::UserError, ""},
      {"A Priori SP Source File", Start::Full, "other.cub",
       {{"A Priori SP Source File", "other.cub"}}, IException::UserError, ""},
      {"A Priori Radius Source", Start::Full, "ellipsoid", {{"A Priori Radius Source", "Ellipsoid"}},
       IException::UserError, ""},
      {"A Priori Radius Source File", Start::Full, "radii.cub",
       {{"A Priori Radius Source File", "radii.cub"}}, IException::UserError, ""},
      {"Trueup Rejected", Start::Full, "No", {{"Trueup Rejected", "Yes"}}, IException::UserError,
       ""},
  };
  for (const auto &edit : edits) {
    SCOPED_TRACE(QString("%1 <- %2").arg(edit.title, edit.typed).toStdString());
    // A new network for each row keeps one edit from affecting the next, so rows can be added or
    // reordered freely.
    EditedPoint edited(edit.start);
    PointParentItem item(edited.point(), 7);
    if (edit.error.isEmpty()) {
      item.setData(edit.title, edit.typed);
    }
    else {
      expectError([&]() { item.setData(edit.title, edit.typed); }, edit.errorType, edit.error);
    }
    // Runs after refused edits as well, which shows that the old value survived: an unknown
    // reference S9 leaves S1 in place. Rows with an empty list check the error alone.
    for (const auto &cell : edit.after) {
      EXPECT_EQ(cell.second, item.getFormattedData(cell.first)) << cell.first.toStdString();
    }
  }
}

// A locked point keeps only its lock open, so that it can be unlocked.
TEST_F(PointItems, WhichCellsMayBeEdited) {
  const QStringList titles = {"Point ID", "Edit Lock", "Date Time", "A Priori SP Lat",
                              "Trueup Rejected"};
  for (Start start : {Start::Full, Start::Locked}) {
    EditedPoint edited(start);
    PointParentItem item(edited.point(), 7);
    for (const QString &title : titles) {
      SCOPED_TRACE(title.toStdString());
      // An unlocked point allows every title listed, even Date Time and Trueup Rejected, whose
      // columns are flagged read-only. That flag is separate from this answer.
      EXPECT_EQ(start == Start::Full || title == "Edit Lock", item.isDataEditable(title));
    }
  }

  EditedPoint unlocked(Start::Full);
  // An unlocked point answers true even for an unknown title. Only the locked one has to compare
  // the title with Edit Lock, and there the unknown title throws.
  EXPECT_TRUE(PointParentItem(unlocked.point(), 7).isDataEditable("no such column"));
  EditedPoint locked(Start::Locked);
  PointParentItem lockedItem(locked.point(), 7);
  expectError([&]() { lockedItem.isDataEditable("no such column"); },
              IException::ProgrammerError,
              "Column title [no such column] does not match any of the defined column types");
}

TEST_F(PointItems, DeletionIsRefusedForLocksAndEmptiesEveryItemOtherwise) {
  EditedPoint locked(Start::Locked);
  PointParentItem lockedItem(locked.point(), 7);
  expectError([&]() { lockedItem.deleteSource(); }, IException::UserError,
              "Point [P1] is edit locked and cannot be deleted");

  EditedPoint lockedMeasure(Start::Full);
  // The point itself stays unlocked, so the refusal comes from this single measure and carries its
  // own message.
  lockedMeasure.point()->GetMeasure(2)->SetEditLock(true);
  PointParentItem lockedMeasureItem(lockedMeasure.point(), 7);
  expectError([&]() { lockedMeasureItem.deleteSource(); }, IException::UserError,
              "Point [P1] has at least one edit locked measure and cannot be deleted");
  // A refused deletion must leave both the network and the item as they were.
  EXPECT_EQ(2, lockedMeasure.network().GetNumPoints());
  EXPECT_EQ(lockedMeasure.point(), lockedMeasureItem.getPointer());

  EditedPoint edited(Start::Full);
  PointParentItem item(edited.point(), 7);
  // A second item on the same point, which takes no part in the deletion itself. It must lose its
  // pointer too, or it would go on referring to a point that is gone.
  PointLeafItem twin(edited.point(), 7);
  item.deleteSource();
  EXPECT_EQ(1, edited.network().GetNumPoints());
  EXPECT_FALSE(edited.network().ContainsPoint("P1"));
  EXPECT_EQ(nullptr, item.getPointer());
  EXPECT_EQ(nullptr, twin.getPointer());
  // An emptied item can still be asked for its cells and answers with empty text.
  EXPECT_EQ("", twin.getFormattedData("Point Type"));
}
