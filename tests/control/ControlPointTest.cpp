/*
 * Exercises a control point as the owner of its measures: the choice of reference, the edit lock,
 * equality and assignment, residual statistics, a priori constraints, and the conversion to and
 * from the protobuf file entry. Small builders in the unnamed namespace make measures and surface
 * points, and fullPoint supplies the richly filled point for the copy and round-trip tests. A
 * measure is handed over by raw pointer and belongs to the point once Add succeeds; a point added
 * to a network likewise belongs to that network. Several tests pin the date to a fixed text,
 * because a changed date shows that a call has marked the point as modified.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include <QString>

#include "Application.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlNetFileV0002.pb.h"
#include "ControlPoint.h"
#include "Displacement.h"
#include "Distance.h"
#include "ErrorExpectations.h"
#include "FileName.h"
#include "IException.h"
#include "QtPrinting.h"
#include "SpecialPixel.h"
#include "Statistics.h"
#include "SurfacePoint.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  using Entry = ControlPointFileEntryV0002;
  using SPSource = ControlPoint::SurfacePointSource;
  using RSource = ControlPoint::RadiusSource;

  // A fixed time in the past: a date that no longer equals it has been stamped anew by the call
  // under test.
  const QString When = "2020-01-02T03:04:05";

  QString applicationName() {
    return FileName(Application::Name()).name();
  }

  // The caller owns the returned measure until a point's Add accepts it. The coordinate is the
  // same for each serial, so measures differ by serial number and ignored flag.
  ControlMeasure *measure(const QString &serial, bool ignored = false) {
    ControlMeasure *m = new ControlMeasure;
    m->SetCubeSerialNumber(serial);
    m->SetCoordinate(10.0, 20.0, ControlMeasure::Manual);
    m->SetIgnored(ignored);
    return m;
  }

  // Assigns the diagonal and the upper triangle only. The off-diagonal values 1, 2 and 3 differ
  // from each other, so an element written in the wrong place shows up in the file entry tests.
  SurfacePoint::CovarianceMatrix covariance(double xx, double yy, double zz) {
    SurfacePoint::CovarianceMatrix matrix(3);
    matrix.clear();
    matrix(0, 0) = xx;
    matrix(0, 1) = 1.0;
    matrix(0, 2) = 2.0;
    matrix(1, 1) = yy;
    matrix(1, 2) = 3.0;
    matrix(2, 2) = zz;
    return matrix;
  }

  // Takes metres and carries no covariance, so using it as a priori point constrains no
  // coordinate.
  SurfacePoint groundPoint(double x, double y, double z) {
    return SurfacePoint(Displacement(x, Displacement::Meters), Displacement(y, Displacement::Meters),
                        Displacement(z, Displacement::Meters));
  }

  //! A point with every field set to a value other than its default.
  std::unique_ptr<ControlPoint> fullPoint() {
    // The order of the steps counts: measures must exist before one can be named as reference, and
    // several setters stamp the date, so the date is pinned after them.
    auto point = std::make_unique<ControlPoint>("P7");
    point->Add(measure("S1"));
    point->Add(measure("S2"));
    point->Add(measure("S3", true));
    // Naming S2 rather than the first measure makes the reference explicit and gives it index 1,
    // so that a lost index would not go unnoticed.
    point->SetRefMeasure("S2");
    point->SetType(ControlPoint::Constrained);
    point->SetRejected(true);
    point->SetIgnored(true);
    point->SetAprioriSurfacePointSource(SPSource::Basemap);
    point->SetAprioriSurfacePointSourceFile("base.cub");
    point->SetAprioriRadiusSource(RSource::DEM);
    point->SetAprioriRadiusSourceFile("dem.cub");
    SurfacePoint apriori(Displacement(3000.0, Displacement::Kilometers),
                         Displacement(1000.0, Displacement::Kilometers),
                         Displacement(500.0, Displacement::Kilometers),
                         covariance(100.0, 200.0, 300.0));
    point->SetAprioriSurfacePoint(apriori);
    point->SetAdjustedSurfacePoint(SurfacePoint(Displacement(3001.0, Displacement::Kilometers),
                                                Displacement(999.0, Displacement::Kilometers),
                                                Displacement(501.0, Displacement::Kilometers),
                                                covariance(10.0, 20.0, 30.0)));
    // Chooser and time are pinned on the measures too, so comparisons do not depend on when or
    // under which program name the test runs.
    for (ControlMeasure *m : point->getMeasures()) {
      m->SetChooserName("measurer");
      m->SetDateTime(When);
    }
    point->SetChooserName("chooser");
    point->SetDateTime(When);
    // The lock has to come last, because on a locked point most of the setters above return 2 and
    // change nothing.
    point->SetEditLock(true);
    return point;
  }

  // Passed for all three radii when a point is read from an entry without telling it the size of
  // the target.
  const Distance NoRadius;
}

TEST(ControlPoint, ANewPointIsFreeAndEmpty) {
  const ControlPoint point("P1");
  EXPECT_EQ("P1", point.GetId());
  EXPECT_EQ(ControlPoint::Free, point.GetType());
  EXPECT_EQ(0, point.GetNumMeasures());
  EXPECT_EQ(applicationName(), point.GetChooserName());
  // Ten characters keep just the day, and texts in this format sort in time order, so any time
  // later on the same day compares as greater.
  EXPECT_GE(point.GetDateTime(), Application::DateTime().left(10));
  expectError([&] { point.GetRefMeasure(); }, IException::ProgrammerError,
              "Control point [P1] has no reference measure!");
  expectError([&] { point.GetReferenceSN(); }, IException::ProgrammerError,
              "There is no reference measure set in the ControlPoint [P1]");
  expectError([&] { point.IndexOfRefMeasure(); }, IException::ProgrammerError,
              "There is no reference measure for point [P1].  This also means of course that the "
              "point is empty!");
  // Without measures the RMS is 0.0, whereas a point whose only measure is rejected answers Null,
  // as the statistics test shows.
  EXPECT_EQ(0.0, point.GetResidualRms());
}

TEST(ControlPoint, AMeasureAddedBesideAnIgnoredReferenceTakesItsPlaceUnlessHeldBack) {
  // The first measure becomes the reference even when it is ignored. The second takes over only if
  // it is not ignored itself, the reference was not set explicitly and the point is unlocked. The
  // first row meets all these conditions, and each later row breaks exactly one.
  const struct {
    const char *name;
    bool newIgnored;
    bool explicitReference;
    bool locked;
    const char *reference;
  } cases[] = {
      {"takes over", false, false, false, "S2"},
      {"new one ignored too", true, false, false, "S1"},
      {"reference set explicitly", false, true, false, "S1"},
      {"point locked", false, false, true, "S1"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ControlPoint point("P1");
    point.Add(measure("S1", true));
    EXPECT_EQ("S1", point.GetReferenceSN());
    // This names the measure that is already the reference. Its one effect here is the explicit
    // flag, which is enough to keep S2 from taking over.
    if (c.explicitReference) point.SetRefMeasure("S1");
    if (c.locked) point.SetEditLock(true);
    point.Add(measure("S2", c.newIgnored));
    EXPECT_EQ(c.reference, point.GetReferenceSN());
    EXPECT_EQ(c.explicitReference, point.IsReferenceExplicit());
  }

  // Measures keep the order in which they were added, and indices follow it: S3 is 0, S1 is 1 and
  // S2 is 2. S3 is not ignored, so it stays the reference.
  ControlPoint ordered("P2");
  for (const char *serial : {"S3", "S1", "S2"}) ordered.Add(measure(serial));
  EXPECT_EQ(QList<QString>({"S3", "S1", "S2"}), ordered.getCubeSerialNumbers());
  EXPECT_EQ("S3", ordered.GetReferenceSN());
  EXPECT_FALSE(ordered.IsReferenceExplicit());
  EXPECT_EQ("S2", ordered.GetMeasure(2)->GetCubeSerialNumber());
  EXPECT_EQ(2, ordered.IndexOf("S2"));
  EXPECT_EQ(1, ordered.IndexOf(ordered.GetMeasure("S1")));
}

TEST(ControlPoint, DeletingTheReferenceHandsItToTheFirstRemainingMeasure) {
  ControlPoint point("P1");
  for (const char *serial : {"S1", "S2", "S3"}) point.Add(measure(serial));
  // The return codes differ in meaning: SetRefMeasure answers 1 on success, while Delete answers 0
  // on success and 1 when a lock prevents it.
  EXPECT_EQ(1, point.SetRefMeasure("S2"));
  EXPECT_TRUE(point.IsReferenceExplicit());
  EXPECT_EQ(1, point.IndexOfRefMeasure());
  // Pinned after SetRefMeasure and right before the deletion, so a new date can come from nothing
  // but Delete.
  point.SetDateTime(When);
  EXPECT_EQ(0, point.Delete("S2"));
  EXPECT_NE(When, point.GetDateTime());
  EXPECT_EQ("S1", point.GetReferenceSN());
  // The successor was picked by the point and not by a caller, so the explicit flag is cleared
  // along with the old reference.
  EXPECT_FALSE(point.IsReferenceExplicit());

  // S1 and S3 remain, so index 1 is S3. Deleting index 0 then removes a measure that is not the
  // reference, and S3 is the last to go.
  EXPECT_EQ(1, point.SetRefMeasure(1));
  EXPECT_EQ(0, point.Delete(0));
  EXPECT_EQ(0, point.Delete(point.GetMeasure("S3")));
  EXPECT_EQ(0, point.GetNumMeasures());
  expectError([&] { point.GetRefMeasure(); }, IException::ProgrammerError,
              "Control point [P1] has no reference measure!");
  // No measure was left to take over from S3, so the explicit flag stays set, unlike after the
  // deletion of S2. Code that reads the flag cannot take it as proof that a reference exists.
  EXPECT_TRUE(point.IsReferenceExplicit());
}

TEST(ControlPoint, ALockedPointKeepsItsReferenceButLetsOthersGoAndTakesNewOnes) {
  ControlPoint point("P1");
  point.Add(measure("S1"));
  point.Add(measure("S2"));
  point.SetEditLock(true);
  // S1 is the reference, so the lock of the point protects it and Delete answers 1 without
  // removing it. S2 has no such protection.
  EXPECT_EQ(1, point.Delete("S1"));
  EXPECT_TRUE(point.HasSerialNumber("S1"));
  EXPECT_EQ(0, point.Delete("S2"));
  point.Add(measure("S3"));
  EXPECT_EQ(2, point.GetNumMeasures());
  // On a locked point the reference counts as a locked measure although its own lock was never
  // set. Unlocking the point brings the count back to 0.
  EXPECT_EQ(1, point.GetNumLockedMeasures());
  EXPECT_EQ(1, point.SetEditLock(false));
  EXPECT_EQ(0, point.GetNumLockedMeasures());
  // A measure's own lock blocks its deletion as well, even on an unlocked point and for a measure
  // that is not the reference.
  point.GetMeasure("S3")->SetEditLock(true);
  EXPECT_EQ(1, point.Delete("S3"));
}

TEST(ControlPoint, SettersAnswerTwoWhenLockedAndMarkThePointWhenTheyShould) {
  const struct {
    // Names the row in the trace output; the same body runs for each setter, so the line number
    // alone would not tell them apart.
    const char *name;
    std::function<int(ControlPoint &)> apply;
    // True if a locked point refuses the call with 2 and keeps its old values.
    bool checksLock;
    // True if a successful call replaces the date of the point by the current time. Changing the
    // id, the chooser or the reference does not.
    bool marks;
  } setters[] = {
      {"SetId", [](ControlPoint &p) { return p.SetId("P9"); }, true, false},
      {"SetType", [](ControlPoint &p) { return p.SetType(ControlPoint::Fixed); }, true, true},
      {"SetChooserName", [](ControlPoint &p) { return p.SetChooserName("x"); }, true, false},
      {"SetDateTime", [](ControlPoint &p) { return p.SetDateTime("2030-01-01T00:00:00"); }, true,
       false},
      {"SetIgnored", [](ControlPoint &p) { return p.SetIgnored(true); }, true, true},
      {"SetAprioriSurfacePointSource",
       [](ControlPoint &p) { return p.SetAprioriSurfacePointSource(SPSource::User); }, true, true},
      {"SetAprioriSurfacePointSourceFile",
       [](ControlPoint &p) { return p.SetAprioriSurfacePointSourceFile("f"); }, true, true},
      {"SetAprioriRadiusSource",
       [](ControlPoint &p) { return p.SetAprioriRadiusSource(RSource::Ellipsoid); }, true, true},
      {"SetAprioriRadiusSourceFile",
       [](ControlPoint &p) { return p.SetAprioriRadiusSourceFile("f"); }, true, true},
      {"SetAprioriSurfacePoint",
       [](ControlPoint &p) { return p.SetAprioriSurfacePoint(groundPoint(1e6, 2e6, 3e6)); }, true,
       true},
      {"ResetApriori", [](ControlPoint &p) { return p.ResetApriori(); }, true, false},
      {"SetRefMeasure(pointer)", [](ControlPoint &p) { return p.SetRefMeasure(p.GetMeasure(1)); },
       true, false},
      {"SetRefMeasure(index)", [](ControlPoint &p) { return p.SetRefMeasure(1); }, true, false},
      {"SetRefMeasure(serial)", [](ControlPoint &p) { return p.SetRefMeasure("S2"); }, true,
       false},
      {"SetAdjustedSurfacePoint",
       [](ControlPoint &p) { return p.SetAdjustedSurfacePoint(groundPoint(1e6, 2e6, 3e6)); },
       false, true},
      {"SetRejected", [](ControlPoint &p) { return p.SetRejected(true); }, false, false},
      {"SetEditLock", [](ControlPoint &p) { return p.SetEditLock(true); }, false, false},
  };
  for (bool locked : {false, true}) {
    for (const auto &setter : setters) {
      SCOPED_TRACE(std::string(setter.name) + (locked ? ", locked" : ", unlocked"));
      // Each row gets a new point, so the effect of one setter cannot leak into the checks of the
      // next.
      ControlPoint point("P1");
      point.Add(measure("S1"));
      point.Add(measure("S2"));
      // A source that differs from what the setter in the table assigns, so a refused call can be
      // told from one that went through.
      point.SetAprioriSurfacePointSource(SPSource::Reference);
      // The date goes in after the source, whose setter would stamp it again, and before the lock,
      // under which SetDateTime is refused.
      point.SetDateTime(When);
      point.SetEditLock(locked);
      const int result = setter.apply(point);
      if (setter.checksLock && locked) {
        EXPECT_EQ(2, result);
        EXPECT_EQ("P1", point.GetId());
        EXPECT_EQ(ControlPoint::Free, point.GetType());
        EXPECT_FALSE(point.IsIgnored());
        EXPECT_EQ("S1", point.GetReferenceSN());
        EXPECT_EQ(SPSource::Reference, point.GetAprioriSurfacePointSource());
        EXPECT_EQ(When, point.GetDateTime());
      }
      else {
        EXPECT_EQ(1, result);
        // SetDateTime replaces the date by its own text, which is not a mark. Excluding that text
        // lets its row say false like the other setters that leave the time alone.
        EXPECT_EQ(setter.marks, point.GetDateTime() != When && point.GetDateTime() != "2030-01-01T00:00:00");
      }
    }
  }
}

TEST(ControlPoint, RefusalsNameWhatWasMissing) {
  ControlPoint point("P1");
  point.Add(measure("S1"));
  ControlMeasure *duplicate = measure("S1");
  expectError([&] { point.Add(duplicate); }, IException::ProgrammerError,
              "The SerialNumber is not unique. A measure with serial number [S1] already exists "
              "for ControlPoint [P1]");
  EXPECT_EQ(1, point.GetNumMeasures());
  // Add throws before it takes the measure: the count stays 1, the parent stays null and the
  // caller still has to delete the object.
  EXPECT_EQ(nullptr, duplicate->Parent());
  delete duplicate;
  // Pinned here so that the last check can show that none of the refused calls below stamped the
  // point.
  point.SetDateTime(When);

  expectError([&] { point.GetMeasure("S9"); }, IException::ProgrammerError,
              "No measure with serial number [S9] is owned by this point");
  expectError([&] { point["S9"]; }, IException::ProgrammerError,
              "No measure with serial number [S9] is owned by this point");
  expectError([&] { point.Delete("S9"); }, IException::ProgrammerError,
              "No measure with serial number [S9] is owned by this point");
  expectError([&] { point.GetMeasure(1); }, IException::ProgrammerError, "Index [1] out of range");
  expectError([&] { point[-1]; }, IException::ProgrammerError, "Index [-1] out of range");
  expectError([&] { point.Delete(1); }, IException::ProgrammerError, "index [1] out of bounds");
  expectError([&] { point.SetRefMeasure(4); }, IException::ProgrammerError,
              "Index [4] out of range");
  expectError([&] { point.SetRefMeasure("S9"); }, IException::ProgrammerError,
              "Point [P1] has no measure with serial number [S9]");
  expectError([&] { point.IndexOf("S9"); }, IException::ProgrammerError,
              "ControlMeasure [S9] does not exist in point [P1]");
  // With false as second argument a missing serial number is answered by -1 instead of an
  // exception.
  EXPECT_EQ(-1, point.IndexOf("S9", false));
  point.SetEditLock(true);
  // SetRefMeasure looks at the lock before the index: index 4 is out of range and threw above, but
  // on the locked point the answer is 2.
  EXPECT_EQ(2, point.SetRefMeasure(4));
  // SetType works the other way round and checks the value first, so an invalid type throws even
  // though the point is locked.
  expectError([&] { point.SetType(static_cast<ControlPoint::PointType>(5)); },
              IException::ProgrammerError, "Invalid Point Enumeration, [5], for Control Point [P1]");
  EXPECT_EQ(When, point.GetDateTime());
}

TEST(ControlPoint, TypesAndSourcesConvertToAndFromText) {
  EXPECT_EQ("Fixed", ControlPoint::PointTypeToString(ControlPoint::Fixed));
  EXPECT_EQ("Constrained", ControlPoint::PointTypeToString(ControlPoint::Constrained));
  EXPECT_EQ("Free", ControlPoint::PointTypeToString(ControlPoint::Free));
  // A value outside the enumeration gives an empty text, not an exception; the opposite conversion
  // below does throw on unknown text.
  EXPECT_EQ("", ControlPoint::PointTypeToString(static_cast<ControlPoint::PointType>(7)));
  EXPECT_EQ(ControlPoint::Constrained, ControlPoint::StringToPointType("Constrained"));
  // Point types are matched with regard to case, so "free" is not Free. The source names further
  // down are matched in any case.
  expectError([] { ControlPoint::StringToPointType("free"); }, IException::ProgrammerError,
              "There is no PointType that has a string representation of \"free\".");

  // The position in each table is the number of the enumerator. The two enumerations agree on 0,
  // 1, 2 and 5, but 3 is Reference for a surface point and Ellipsoid for a radius, and 4 is
  // Basemap or DEM.
  const char *surfaceNames[] = {"None", "User", "AverageOfMeasures", "Reference", "Basemap",
                                "BundleSolution"};
  const char *radiusNames[] = {"None", "User", "AverageOfMeasures", "Ellipsoid", "DEM",
                               "BundleSolution"};
  for (int i = 0; i < 6; ++i) {
    const auto surface = static_cast<SPSource::Source>(i);
    const auto radius = static_cast<RSource::Source>(i);
    EXPECT_EQ(surfaceNames[i], ControlPoint::SurfacePointSourceToString(surface));
    EXPECT_EQ(radiusNames[i], ControlPoint::RadiusSourceToString(radius));
    EXPECT_EQ(surface, ControlPoint::StringToSurfacePointSource(QString(surfaceNames[i]).toUpper()));
    EXPECT_EQ(radius, ControlPoint::StringToRadiusSource(QString(radiusNames[i]).toLower()));
  }
  // Ellipsoid belongs to the radius sources and Basemap to the surface point sources. A name from
  // the wrong set yields None and does not throw.
  EXPECT_EQ(SPSource::None, ControlPoint::StringToSurfacePointSource("Ellipsoid"));
  EXPECT_EQ(RSource::None, ControlPoint::StringToRadiusSource("Basemap"));
  EXPECT_EQ("", ControlPoint::SurfacePointSourceToString(static_cast<SPSource::Source>(6)));
}

TEST(ControlPoint, APrioriSigmasOnlyEverSetConstraintBits) {
  ControlPoint point("P1");
  point.SetAprioriSurfacePoint(groundPoint(1e6, 2e6, 5e5));
  // Coordinates alone constrain nothing; it takes a covariance to set the bits.
  // HasAprioriCoordinates is independent of that.
  EXPECT_FALSE(point.IsConstrained());
  EXPECT_EQ(0, point.NumberOfConstrainedCoordinates());
  EXPECT_TRUE(point.HasAprioriCoordinates());

  point.SetAprioriSurfacePoint(SurfacePoint(Displacement(1000.0, Displacement::Kilometers),
                                            Displacement(2000.0, Displacement::Kilometers),
                                            Displacement(500.0, Displacement::Kilometers),
                                            covariance(100.0, 200.0, 300.0)));
  EXPECT_EQ(3, point.NumberOfConstrainedCoordinates());
  // This point brings no covariance, yet the three bits from the previous one survive. Whoever
  // wants the coordinates free again has to call ResetApriori, which also drops the coordinates.
  point.SetAprioriSurfacePoint(groundPoint(1e6, 0, 0));
  EXPECT_EQ(3, point.NumberOfConstrainedCoordinates());
  EXPECT_EQ(1, point.ResetApriori());
  EXPECT_FALSE(point.IsConstrained());
  EXPECT_FALSE(point.HasAprioriCoordinates());
}

// The network's radii reach the given point before its sigmas are read, so
// the point kept carries them and its sigmas convert to ground distances.
TEST(ControlPoint, ANewAprioriPointOfANetworkTakesTheTargetsRadii) {
  ControlNet net;
  net.SetTarget("Mars");
  // Allocated with new because the network takes the point over; this test must not delete it.
  ControlPoint *point = new ControlPoint("P1");
  net.AddPoint(point);
  const SurfacePoint given(Displacement(3000.0, Displacement::Kilometers),
                           Displacement(1000.0, Displacement::Kilometers),
                           Displacement(500.0, Displacement::Kilometers),
                           covariance(100.0, 200.0, 300.0));
  EXPECT_EQ(1, point->SetAprioriSurfacePoint(given));
  EXPECT_TRUE(point->IsLatitudeConstrained());
  EXPECT_TRUE(point->IsLongitudeConstrained());
  EXPECT_TRUE(point->IsRadiusConstrained());
  const SurfacePoint kept = point->GetAprioriSurfacePoint();
  // The ground distance of a latitude sigma is its angle in radians times the radius of the
  // target, here 3396190 metres. Without the radius on the kept point the conversion would throw,
  // as it does below.
  EXPECT_EQ(3396190.0 * kept.GetLatSigma().radians(), kept.GetLatSigmaDistance().meters());

  // Outside a network, or in one without radii, the point is kept as given.
  for (const char *target : {static_cast<const char *>(nullptr), ""}) {
    ControlNet other;
    ControlPoint *plain = new ControlPoint("P2");
    if (target) {
      other.SetTarget(target);
      other.AddPoint(plain);
    }
    EXPECT_EQ(1, plain->SetAprioriSurfacePoint(given));
    // The constraints do not need radii: all three bits are set here as well. Just the conversion
    // of an angular sigma to metres fails.
    EXPECT_EQ(3, plain->NumberOfConstrainedCoordinates());
    EXPECT_THROW(plain->GetAprioriSurfacePoint().GetLatSigmaDistance(), IException);
    // A point that joined a network belongs to it, so only the one that never joined is deleted
    // here.
    if (!target) delete plain;
  }
}

TEST(ControlPoint, APointEqualsItsCopyUntilAMeasureOrTheReferenceDiffers) {
  std::unique_ptr<ControlPoint> point = fullPoint();
  ControlPoint copy(*point);
  EXPECT_TRUE(copy == *point);
  // A copy stands alone even if its source has a parent, and it owns measures of its own, so
  // changing one side does not touch the other.
  EXPECT_EQ(nullptr, copy.Parent());
  EXPECT_TRUE(copy.IsReferenceExplicit());
  EXPECT_EQ("S2", copy.GetReferenceSN());
  EXPECT_NE(point->GetMeasure(0), copy.GetMeasure(0));

  // The copy took over the lock. It is lifted for the change and set again, so the lock itself is
  // not what makes the two points differ.
  copy.SetEditLock(false);
  copy.GetMeasure("S1")->SetResidual(1.0, 1.0);
  copy.SetEditLock(true);
  EXPECT_TRUE(copy != *point);

  ControlPoint other(*point);
  other.SetEditLock(false);
  // SetRefMeasure leaves the date alone and the reference was explicit before, so what differs now
  // is which measure it names.
  other.SetRefMeasure("S1");
  other.SetEditLock(true);
  EXPECT_TRUE(other != *point);

  ControlPoint reordered("P1");
  ControlPoint ordered("P1");
  for (const char *serial : {"S1", "S2"}) ordered.Add(measure(serial));
  for (const char *serial : {"S2", "S1"}) reordered.Add(measure(serial));
  // Both points get the same explicit reference and the same date, which leaves the order of the
  // measures as the difference to be found.
  for (ControlPoint *p : {&ordered, &reordered}) {
    p->SetRefMeasure("S1");
    p->SetDateTime(When);
  }
  EXPECT_TRUE(ordered != reordered);
  // Taking S2 out and adding it again turns S2, S1 into S1, S2. S1 is never removed, so it stays
  // the explicit reference. The deletion stamps the date, hence the second SetDateTime.
  reordered.Delete("S2");
  reordered.Add(measure("S2"));
  reordered.SetDateTime(When);
  EXPECT_TRUE(ordered == reordered);
}


TEST(ControlPoint, AssignmentRebuildsTheMeasuresInTheSourcesMapOrderAndKeepsTheNetwork) {
  ControlNet net;
  ControlPoint *target = new ControlPoint("P1");
  // S9 is not among the measures of the source. The assignment has to remove it from the point and
  // from the network's serial numbers.
  target->Add(measure("S9"));
  net.AddPoint(target);
  ControlPoint *neighbour = new ControlPoint("P2");
  net.AddPoint(neighbour);

  ControlPoint source("P3");
  // Added out of alphabetical order on purpose, since the order of adding and the order by serial
  // number must be told apart after the assignment.
  for (const char *serial : {"S3", "S1", "S2"}) source.Add(measure(serial));
  source.SetRefMeasure("S2");
  source.SetEditLock(true);

  *target = source;
  // The measures arrive ordered by serial number, so their indices may change: S3 was 0 in the
  // source and is 2 here. The reference is therefore followed by its serial, S2.
  EXPECT_EQ(QList<QString>({"S1", "S2", "S3"}), target->getCubeSerialNumbers());
  EXPECT_EQ("S2", target->GetReferenceSN());
  EXPECT_TRUE(target->IsEditLocked());
  // Only the contents are replaced. The point keeps its parent and its place at index 0, while the
  // network's lookup by id moves from P1 to P3.
  EXPECT_EQ(&net, target->Parent());
  EXPECT_EQ(target, net.GetPoint("P3"));
  EXPECT_EQ(target, net.GetPoint(0));
  EXPECT_FALSE(net.ContainsPoint("P1"));
  // The serial numbers are sorted first because their order in the network is not part of what is
  // tested; S9 must be gone.
  EXPECT_EQ(QList<QString>({"S1", "S2", "S3"}), [&] {
    QList<QString> serials = net.GetCubeSerials();
    std::sort(serials.begin(), serials.end());
    return serials;
  }());

  // A point of a network may not take the id of another of its points.
  ControlPoint namedLikeNeighbour("P2");
  expectError([&] { *target = namedLikeNeighbour; }, IException::ProgrammerError,
              "ControlPoint must have unique Id");
  // The id is refused before anything is replaced. The source has no measures, so a half-done
  // assignment would have left fewer than three.
  EXPECT_EQ(3, target->GetNumMeasures());
  // The assignment brought the lock of its source along. It has to go, because SetId answers 2 on
  // a locked point.
  target->SetEditLock(false);
  expectError([&] { target->SetId("P2"); }, IException::ProgrammerError,
              "ControlPoint must have unique Id");
  EXPECT_EQ("P3", target->GetId());
}

TEST(ControlPoint, StatisticsCountWhatIsNeitherIgnoredNorRejected) {
  ControlPoint point("P1");
  point.Add(measure("S1"));
  point.GetMeasure("S1")->SetResidual(3.0, 4.0);
  // The overall RMS treats sample and line as two values: (9 + 16) / 2 is 12.5. The two below use
  // one coordinate each and give 3 and 4.
  EXPECT_DOUBLE_EQ(std::sqrt(12.5), point.GetResidualRms());
  EXPECT_DOUBLE_EQ(3.0, point.GetSampleResidualRms());
  EXPECT_DOUBLE_EQ(4.0, point.GetLineResidualRms());
  point.GetMeasure("S1")->SetRejected(true);
  // Rejecting the only measure leaves nothing to average, and the result is the special value
  // Null, not zero. Callers have to test for it before calculating.
  EXPECT_EQ(Null, point.GetResidualRms());
  point.GetMeasure("S1")->SetRejected(false);

  point.Add(measure("S2"));
  point.Add(measure("S3", true));
  point.GetMeasure("S3")->SetResidual(100.0, 100.0);
  point.GetMeasure("S1")->SetLogData(
      ControlMeasureLogData(ControlMeasureLogData::GoodnessOfFit, 0.5));
  const Statistics magnitude = point.GetStatistic(&ControlMeasure::GetResidualMagnitude);
  // S1 has residuals 3 and 4 and so a magnitude of 5. S2 has none and is counted as Null. S3 is
  // ignored and left out altogether, so its large residual does not disturb the average.
  EXPECT_EQ(1, magnitude.ValidPixels());
  EXPECT_EQ(1, magnitude.NullPixels());
  EXPECT_EQ(5.0, magnitude.Average());
  const Statistics fit = point.GetStatistic(ControlMeasureLogData::GoodnessOfFit);
  // S1 is the only measure that carries a goodness of fit.
  EXPECT_EQ(1, fit.ValidPixels());
  EXPECT_EQ(0.5, fit.Average());
  EXPECT_EQ(2, point.GetNumValidMeasures());
  EXPECT_EQ(3, point.GetNumMeasures());
  // With true the ignored S3 is left out, giving 2 of the 3 measures.
  EXPECT_EQ(2, point.getMeasures(true).size());

  point.SetRejected(true);
  point.GetMeasure("S2")->SetRejected(true);
  // Clears the flag on the point and on its measures in one call.
  point.ClearTrueupRejected();
  EXPECT_FALSE(point.IsRejected());
  EXPECT_FALSE(point.GetMeasure("S2")->IsRejected());
  ControlPoint empty("P2");
  empty.SetRejected(true);
  empty.ClearTrueupRejected();
  // On a point without measures the same call leaves the flag of the point set.
  EXPECT_TRUE(empty.IsRejected());

  // The number is stored as given and not compared with the measures: 4 is accepted although the
  // point has 3.
  point.SetNumberOfRejectedMeasures(4);
  EXPECT_EQ(4, point.GetNumberOfRejectedMeasures());
  point.ZeroNumberOfRejectedMeasures();
  EXPECT_EQ(0, point.GetNumberOfRejectedMeasures());
}

TEST(ControlPoint, ABarePointWritesItsIdTypeChooserAndTimeOnly) {
  const ControlPoint point("P1");
  const Entry entry = point.ToFileEntry();
  // In protobuf this is true only when the required fields have been set.
  EXPECT_TRUE(entry.IsInitialized());
  EXPECT_EQ("P1", entry.id());
  EXPECT_EQ(Entry::Free, entry.type());
  EXPECT_EQ(applicationName().toStdString(), entry.choosername());
  EXPECT_FALSE(entry.datetime().empty());
  // Comparing the serialized bytes also proves what is absent: a field written needlessly, even
  // with its default value, would make the message longer than this one.
  Entry expected;
  expected.set_id("P1");
  expected.set_type(Entry::Free);
  expected.set_choosername(entry.choosername());
  expected.set_datetime(entry.datetime());
  EXPECT_EQ(expected.SerializeAsString(), entry.SerializeAsString());
}

TEST(ControlPoint, EveryFieldOfThePointMessageTravelsBothWays) {
  std::unique_ptr<ControlPoint> point = fullPoint();
  // The reference of a locked point is written locked, and read back with its own lock set.
  point->GetMeasure("S2")->SetEditLock(true);
  const Entry entry = point->ToFileEntry();
  EXPECT_EQ("P7", entry.id());
  EXPECT_EQ(Entry::Constrained, entry.type());
  EXPECT_EQ("chooser", entry.choosername());
  EXPECT_EQ(When.toStdString(), entry.datetime());
  EXPECT_TRUE(entry.editlock());
  EXPECT_TRUE(entry.ignore());
  EXPECT_TRUE(entry.trueuprejected());
  // Counted from 0, so 1 stands for S2, the explicit reference of fullPoint.
  EXPECT_EQ(1, entry.referenceindex());
  EXPECT_EQ(Entry::Basemap, entry.apriorisurfpointsource());
  EXPECT_EQ("base.cub", entry.apriorisurfpointsourcefile());
  EXPECT_EQ(Entry::DEM, entry.aprioriradiussource());
  EXPECT_EQ("dem.cub", entry.aprioriradiussourcefile());
  EXPECT_TRUE(entry.latitudeconstrained());
  EXPECT_TRUE(entry.longitudeconstrained());
  EXPECT_TRUE(entry.radiusconstrained());
  // The file holds metres, while fullPoint gave kilometres: 3000 km becomes 3.0e6.
  EXPECT_EQ(3.0e6, entry.apriorix());
  EXPECT_EQ(1.0e6, entry.aprioriy());
  EXPECT_EQ(5.0e5, entry.aprioriz());
  ASSERT_EQ(6, entry.aprioricovar_size());
  // The upper triangle is written row by row: xx, xy, xz, yy, yz, zz. Reader and writer have to
  // agree on this order, since the six values carry no labels.
  const double upper[6] = {100.0, 1.0, 2.0, 200.0, 3.0, 300.0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(upper[i], entry.aprioricovar(i));
  EXPECT_EQ(3.001e6, entry.adjustedx());
  EXPECT_EQ(6, entry.adjustedcovar_size());
  EXPECT_EQ(10.0, entry.adjustedcovar(0));
  EXPECT_EQ(0, entry.log_size());
  ASSERT_EQ(3, entry.measures_size());
  EXPECT_EQ("S3", entry.measures(2).serialnumber());
  EXPECT_TRUE(entry.measures(2).ignore());

  const ControlPoint back(entry, NoRadius, NoRadius, NoRadius);
  EXPECT_TRUE(back == *point);
  // Writing the point again must give the same bytes, which would also reveal a lost field that
  // the comparison of points does not look at.
  EXPECT_EQ(entry.SerializeAsString(), back.ToFileEntry().SerializeAsString());
  EXPECT_TRUE(back.IsEditLocked());
  EXPECT_TRUE(back.IsReferenceExplicit());

  // With radii, both surface points receive them.
  const Distance a(3396190.0, Distance::Meters), c(3376200.0, Distance::Meters);
  const ControlPoint withRadii(entry, a, a, c);
  // The sigma can be turned into a distance only once the radii have arrived, and it then equals
  // the first radius times the angle.
  EXPECT_EQ(a.meters() * withRadii.GetAprioriSurfacePoint().GetLatSigma().radians(),
            withRadii.GetAprioriSurfacePoint().GetLatSigmaDistance().meters());
  EXPECT_NO_THROW(withRadii.GetAdjustedSurfacePoint().GetLatSigmaDistance());
}

TEST(ControlPoint, TypesAndSourcesHaveTheirFileNumbers) {
  // The two obsolete numbers are still read, as Free and Fixed, but are written back under the
  // present ones. Reading and writing such an entry therefore changes its type number.
  const struct {
    Entry::PointType file;
    ControlPoint::PointType read;
    Entry::PointType written;
  } types[] = {{Entry::obsolete_Tie, ControlPoint::Free, Entry::Free},
               {Entry::obsolete_Ground, ControlPoint::Fixed, Entry::Fixed},
               {Entry::Free, ControlPoint::Free, Entry::Free},
               {Entry::Constrained, ControlPoint::Constrained, Entry::Constrained},
               {Entry::Fixed, ControlPoint::Fixed, Entry::Fixed}};
  for (const auto &t : types) {
    Entry entry;
    entry.set_id("P1");
    entry.set_type(t.file);
    const ControlPoint point(entry, NoRadius, NoRadius, NoRadius);
    EXPECT_EQ(t.read, point.GetType()) << t.file;
    EXPECT_EQ(t.written, point.ToFileEntry().type()) << t.file;
  }

  // The index is the number in the file. Numbers that make sense only for the other kind of source
  // are read as None: 4 and 5 for a surface point, 3 and 6 for a radius.
  const SPSource::Source surfaceRead[8] = {SPSource::None, SPSource::User,
                                           SPSource::AverageOfMeasures, SPSource::Reference,
                                           SPSource::None, SPSource::None, SPSource::Basemap,
                                           SPSource::BundleSolution};
  const RSource::Source radiusRead[8] = {RSource::None, RSource::User, RSource::AverageOfMeasures,
                                         RSource::None, RSource::Ellipsoid, RSource::DEM,
                                         RSource::None, RSource::BundleSolution};
  for (int file = 0; file < 8; ++file) {
    SCOPED_TRACE(file);
    Entry entry;
    entry.set_id("P1");
    entry.set_type(Entry::Free);
    entry.set_apriorisurfpointsource(static_cast<Entry::AprioriSource>(file));
    entry.set_aprioriradiussource(static_cast<Entry::AprioriSource>(file));
    const ControlPoint point(entry, NoRadius, NoRadius, NoRadius);
    EXPECT_EQ(surfaceRead[file], point.GetAprioriSurfacePointSource());
    EXPECT_EQ(radiusRead[file], point.GetAprioriRadiusSource());
    const Entry written = point.ToFileEntry();
    // None is expressed by leaving the field out, so an entry that held a number without meaning
    // for this source loses it when written again.
    EXPECT_EQ(surfaceRead[file] != SPSource::None, written.has_apriorisurfpointsource());
    EXPECT_EQ(radiusRead[file] != RSource::None, written.has_aprioriradiussource());
    if (surfaceRead[file] != SPSource::None) {
      // The file numbers are not those of the enumerations in memory: Basemap is 4 in memory and 6
      // in the file, and DEM is 4 and 5. A plain cast between them would store the wrong source.
      EXPECT_EQ(file, written.apriorisurfpointsource());
    }
    if (radiusRead[file] != RSource::None) {
      EXPECT_EQ(file, written.aprioriradiussource());
    }
  }
}

TEST(ControlPoint, ConstraintFlagsAreReadOnlyBesideACovariance) {
  ControlPoint point("P1");
  point.SetType(ControlPoint::Constrained);
  // Zero is a valid variance, so a matrix of zeros still constrains all three coordinates.
  SurfacePoint::CovarianceMatrix zero(3);
  zero.clear();
  point.SetAprioriSurfacePoint(SurfacePoint(Displacement(1000.0, Displacement::Kilometers),
                                            Displacement(2000.0, Displacement::Kilometers),
                                            Displacement(500.0, Displacement::Kilometers), zero));
  EXPECT_EQ(3, point.NumberOfConstrainedCoordinates());
  const Entry entry = point.ToFileEntry();
  EXPECT_TRUE(entry.has_apriorix());
  EXPECT_TRUE(entry.latitudeconstrained());
  EXPECT_TRUE(entry.longitudeconstrained());
  EXPECT_TRUE(entry.radiusconstrained());
  // An all-zero covariance is not written although the flags are. Reading the entry back finds
  // flags without a covariance and constrains nothing, so this state does not survive a round
  // trip.
  EXPECT_EQ(0, entry.aprioricovar_size());
  EXPECT_FALSE(ControlPoint(entry, NoRadius, NoRadius, NoRadius).IsConstrained());

  // Which flags count depends on which variances are valid.
  const struct {
    double xx, yy, zz;
    // The sum of 1 for latitude, 2 for longitude and 4 for radius.
    int expectedBits;
  } cases[] = {{4.0, Null, Null, 7}, {Null, 4.0, Null, 7}, {Null, Null, 4.0, 5}};
  // The entry has all three flags set, so the outcome hangs on the variances, where Null means not
  // valid. A valid first or second one lets all flags count, 1 + 2 + 4 = 7; the third alone leaves
  // longitude out, 1 + 4 = 5.
  for (const auto &c : cases) {
    Entry withCovariance = entry;
    // The same row-by-row order as in the file: the variances are at positions 0, 3 and 5, with
    // zeros between them.
    for (double value : {c.xx, 0.0, 0.0, c.yy, 0.0, c.zz}) withCovariance.add_aprioricovar(value);
    ControlPoint read(withCovariance, NoRadius, NoRadius, NoRadius);
    const int bits = (read.IsLatitudeConstrained() ? 1 : 0) |
                     (read.IsLongitudeConstrained() ? 2 : 0) | (read.IsRadiusConstrained() ? 4 : 0);
    EXPECT_EQ(c.expectedBits, bits);
  }

  Entry noCoordinates;
  noCoordinates.set_id("P2");
  noCoordinates.set_type(Entry::Constrained);
  // With y and z absent the a priori position is not taken at all, and the flag and the complete
  // covariance beside it have no effect either.
  noCoordinates.set_apriorix(1.0e6);
  noCoordinates.set_latitudeconstrained(true);
  for (int i = 0; i < 6; ++i) noCoordinates.add_aprioricovar(1.0);
  ControlPoint partial(noCoordinates, NoRadius, NoRadius, NoRadius);
  EXPECT_FALSE(partial.HasAprioriCoordinates());
  EXPECT_FALSE(partial.IsConstrained());
}

TEST(ControlPoint, TheReferenceIndexAndTheLockComeBackFromTheMessage) {
  ControlPoint point("P1");
  point.Add(measure("S1", true));
  point.Add(measure("S2"));
  const Entry implicit = point.ToFileEntry();
  // An index is written only for an explicit reference. S2 became the reference because S1 is
  // ignored, and the reader has to arrive at S2 again from the ignored flags.
  EXPECT_FALSE(implicit.has_referenceindex());
  const ControlPoint readImplicit(implicit, NoRadius, NoRadius, NoRadius);
  EXPECT_EQ("S2", readImplicit.GetReferenceSN());
  EXPECT_FALSE(readImplicit.IsReferenceExplicit());

  Entry locked = implicit;
  locked.set_editlock(true);
  // Index 0 names the ignored S1 and must win over the automatic choice of S2. The lock in the
  // same entry must not get in the way, though a locked point refuses a change of reference.
  locked.set_referenceindex(0);
  const ControlPoint readLocked(locked, NoRadius, NoRadius, NoRadius);
  EXPECT_TRUE(readLocked.IsEditLocked());
  EXPECT_EQ("S1", readLocked.GetReferenceSN());
  EXPECT_TRUE(readLocked.IsReferenceExplicit());
}

TEST(ControlPoint, MessagesThatCannotMakeAPointAreRefusedNamingThePoint) {
  Entry entry;
  entry.set_id("P4");
  entry.set_type(Entry::Free);
  entry.add_measures()->set_serialnumber("S1");
  entry.add_measures()->set_serialnumber("S2");

  Entry reference = entry;
  // Two measures allow the indices 0 and 1, so 2 is the first value past the end. Negative values
  // are refused as well.
  reference.set_referenceindex(2);
  expectError([&] { ControlPoint(reference, NoRadius, NoRadius, NoRadius); },
              IException::UserError,
              "Control point [P4] names measure [2] as its reference, but it has [2] measures");
  reference.set_referenceindex(-1);
  EXPECT_THROW(ControlPoint(reference, NoRadius, NoRadius, NoRadius), IException);

  // Runs once for each of the two covariances, as each has its own message. One value and five
  // values are both too few.
  for (bool adjusted : {false, true}) {
    Entry shortCovariance = entry;
    if (adjusted) {
      shortCovariance.set_adjustedx(1e6);
      shortCovariance.set_adjustedy(1e6);
      shortCovariance.set_adjustedz(1e6);
      shortCovariance.add_adjustedcovar(1.0);
    }
    else {
      // All three coordinates are given because an incomplete a priori position is skipped, and
      // the covariance would then not matter.
      shortCovariance.set_apriorix(1e6);
      shortCovariance.set_aprioriy(1e6);
      shortCovariance.set_aprioriz(1e6);
      for (int i = 0; i < 5; ++i) shortCovariance.add_aprioricovar(1.0);
    }
    expectError([&] { ControlPoint(shortCovariance, NoRadius, NoRadius, NoRadius); },
                IException::UserError,
                adjusted ? "Control point [P4] has an adjusted covariance of [1] values, but six "
                           "are needed"
                         : "Control point [P4] has an a priori covariance of [5] values, but six "
                           "are needed");
  }

  Entry duplicate = entry;
  // A repeated serial number is refused with the same message and error type as in a direct call
  // of Add, whereas the malformed entries above are user errors.
  duplicate.add_measures()->set_serialnumber("S1");
  expectError([&] { ControlPoint(duplicate, NoRadius, NoRadius, NoRadius); },
              IException::ProgrammerError,
              "The SerialNumber is not unique. A measure with serial number [S1] already exists "
              "for ControlPoint [P4]");
}
