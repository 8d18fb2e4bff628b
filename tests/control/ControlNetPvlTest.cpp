/*
 * Checks both directions between the binary control network messages and their PVL text:
 * ControlNetFileV0002::toPvl renders messages, and ControlNetVersioner::LatestPvlToBinary turns a
 * PVL network back into messages. The helpers in the unnamed namespace build one-point networks as
 * messages or as text, so a test need state only the keywords it cares about. Rendering needs a
 * header whose target name is known or empty, because radii are looked up by it. Conversion
 * consumes its input: keywords are removed from the PVL object as they are read, and what remains
 * in a measure decides whether it is log data or an error. Expected failures are compared by
 * exception type and message text, so rewording an error breaks these tests.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include <QString>

#include "ControlNetFileV0002.h"
#include "ControlNetFileV0002.pb.h"
#include "ControlNetVersioner.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "NetworkMessages.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  using Point = ControlPointFileEntryV0002;
  using Measure = ControlPointFileEntryV0002_Measure;

  // The Pvl is taken by value, so streaming works on a copy and the caller's object is left as it
  // was.
  std::string textOf(Pvl pvl) {
    std::ostringstream text;
    text << pvl;
    return text.str();
  }

  // Parses the text through the stream operator, so a malformed string fails here, before any
  // conversion starts.
  Pvl pvlOf(const std::string &text) {
    std::istringstream in(text);
    Pvl pvl;
    in >> pvl;
    return pvl;
  }

  //! The rendering of a network of one point on a target.
  Pvl rendered(const Point &point, const std::string &target = "Mars") {
    // The header has to be filled before toPvl runs, since the target name selects the radii used
    // for the sigma comments. An unrecognized target makes toPvl throw, and that exception passes
    // through to the test.
    ControlNetFileV0002 network;
    fillHeader(network.HeaderMessage(), target);
    network.PointMessages().push_back(point);
    return network.toPvl();
  }

  // Returns a reference into the given Pvl, which must outlive it. Passing a temporary, as in
  // firstPoint(rendered(point))["PointType"][0], works only because the temporary lives until the
  // end of the full expression.
  const PvlObject &firstPoint(const Pvl &pvl) {
    return pvl.findObject("ControlNetwork").object(0);
  }

  //! The messages that a PVL network of version 4 in text converts into.
  std::unique_ptr<ControlNetFileV0002> converted(const std::string &text) {
    // A named local is needed because the conversion removes keywords from the object it reads.
    // The messages it returns are owned by the caller, hence the immediate wrapping in a
    // unique_ptr.
    Pvl pvl = pvlOf(text);
    return std::unique_ptr<ControlNetFileV0002>(
        ControlNetVersioner::LatestPvlToBinary(pvl.findObject("ControlNetwork")));
  }

  //! The first point of what the text converts into.
  Point convertedPoint(const std::string &text) {
    // The point is returned by value because the network that holds it is destroyed when this
    // statement ends.
    return converted(text)->PointMessages().at(0);
  }

  //! A version-4 network of one point whose keywords and measure groups are given as text.
  std::string networkWith(const std::string &point) {
    // The point text is pasted in unchanged, so it must consist of whole lines ending in a
    // newline; otherwise its last keyword would run into End_Object.
    return "Object = ControlNetwork\n"
           "  NetworkId = N\n  TargetName = Mars\n  UserName = U\n  Created = C\n"
           "  LastModified = L\n  Description = D\n  Version = 4\n"
           "  Object = ControlPoint\n" +
           point +
           "  End_Object\n"
           "End_Object\nEnd\n";
  }

  std::string pointWithMeasure(const std::string &measureKeywords,
                               const std::string &pointKeywords = "") {
    // The extra point keywords go in before the measure group, so they belong to the point and not
    // to the measure. With empty measureKeywords the group holds nothing but its SerialNumber,
    // which the test of missing keywords relies on.
    return "    PointType = Free\n    PointId = P1\n" + pointKeywords +
           "    Group = ControlMeasure\n      SerialNumber = S1\n" + measureKeywords +
           "    End_Group\n";
  }
}

TEST(ControlNetPvl, ANetworkRendersAsVersion3) {
  ControlNetFileV0002 network;
  fillHeader(network.HeaderMessage());
  network.PointMessages().push_back(fullPoint("P1", 2));
  // The comparison is exact, so a change in spacing or number formatting fails it too. Reference =
  // True appears on the second measure alone; the first has no Reference keyword at all, rather
  // than a False one.
  EXPECT_EQ(R"(Object = ControlNetwork
  NetworkId    = "Test network"
  TargetName   = Mars
  UserName     = tester
  Created      = 2011-02-03T04:05:06
  LastModified = 2012-03-04T05:06:07
  Description  = "A network of the file tests"
  Version      = 3

  Object = ControlPoint
    PointType                = Constrained
    PointId                  = P1
    ChooserName              = seedgrid
    DateTime                 = 2011-05-06T07:08:09
    EditLock                 = True
    Ignore                   = True
    AprioriXYZSource         = Basemap
    AprioriXYZSourceFile     = basemap.cub
    AprioriRadiusSource      = DEM
    AprioriRadiusSourceFile  = $base/dems/molaMarsPlanetaryRadius0005.cub

    # AprioriLatitude = 48.189685104221 <degrees>
    AprioriX                 = 1000000.0 <meters>

    # AprioriLongitude = 63.434948822922 <degrees>
    AprioriY                 = 2000000.0 <meters>

    # AprioriRadius = 3354101.9662497 <meters>
    AprioriZ                 = 2500000.0 <meters>

    # AprioriLatitudeSigma = 15.363470769572 <meters>  AprioriLongitudeSigma = 24.873469269959 <meters>  AprioriRadiusSigma = 15.829648694073 <meters>
    AprioriCovarianceMatrix  = (100.0, 1.0, 2.0, 200.0, 3.0, 300.0)
    LatitudeConstrained      = True
    LongitudeConstrained     = True
    RadiusConstrained        = True

    # AdjustedLatitude = 48.189742044592 <degrees>
    AdjustedX                = 1000010.0 <meters>

    # AdjustedLongitude = 63.434948822922 <degrees>
    AdjustedY                = 2000020.0 <meters>

    # AdjustedRadius = 3354139.234051 <meters>
    AdjustedZ                = 2500030.0 <meters>

    # AdjustedLatitudeSigma = 7.6816480822418 <meters>  AdjustedLongitudeSigma = 12.436624087201 <meters>  AdjustedRadiusSigma = 7.9148261938392 <meters>
    AdjustedCovarianceMatrix = (25.0, 0.25, 0.5, 50.0, 0.75, 75.0)

    Group = ControlMeasure
      SerialNumber   = SN/P1/0
      MeasureType    = RegisteredSubPixel
      ChooserName    = registration
      DateTime       = 2012-01-01T00:00:00
      Sample         = 10.0
      Line           = 20.25
      Diameter       = 12.5
      AprioriSample  = 9.0
      AprioriLine    = 19.0
      SampleSigma    = 0.125 <pixels>
      LineSigma      = 0.0625 <pixels>
      SampleResidual = 0.5 <pixels>
      LineResidual   = -0.75 <pixels>
      GoodnessOfFit  = 0.875
      PixelShift     = 1.5
    End_Group

    Group = ControlMeasure
      SerialNumber   = SN/P1/1
      MeasureType    = RegisteredSubPixel
      ChooserName    = registration
      DateTime       = 2012-01-01T00:00:00
      Sample         = 20.0
      Line           = 40.25
      Diameter       = 12.5
      AprioriSample  = 19.0
      AprioriLine    = 39.0
      SampleSigma    = 0.125 <pixels>
      LineSigma      = 0.0625 <pixels>
      SampleResidual = 0.5 <pixels>
      LineResidual   = -0.75 <pixels>
      GoodnessOfFit  = 0.875
      PixelShift     = 1.5
      Reference      = True
    End_Group
  End_Object
End_Object
End)",
            textOf(network.toPvl()));
}

// Covers which fields lead to a keyword. Some keywords depend on a neighbouring field, some values
// are dropped or replaced, and some keywords are written even when their field is unset.
TEST(ControlNetPvl, KeywordsAreWrittenAsTheirFieldsAreSet) {
  // X decides for the whole a priori group: with Y and Z set but X unset, neither the coordinates
  // nor the covariance are written.
  Point noAprioriX = barePoint("P");
  noAprioriX.set_aprioriy(5.0);
  noAprioriX.set_aprioriz(6.0);
  // Six values make the covariance complete, so its absence from the text comes from the missing X
  // and not from its size.
  for (int i = 0; i < 6; ++i) noAprioriX.add_aprioricovar(1.0);
  Pvl pvl = rendered(noAprioriX);
  EXPECT_FALSE(firstPoint(pvl).hasKeyword("AprioriY"));
  EXPECT_FALSE(firstPoint(pvl).hasKeyword("AprioriCovarianceMatrix"));

  Point onlyX = barePoint("P");
  // The reverse case: X alone brings out all three coordinates, the unset Y and Z reading as 0.0.
  // The covariance has no values here and therefore gets no keyword.
  onlyX.set_adjustedx(3000000.0);
  pvl = rendered(onlyX);
  EXPECT_EQ("0.0", firstPoint(pvl)["AdjustedY"][0]);
  EXPECT_EQ("0.0", firstPoint(pvl)["AdjustedZ"][0]);
  EXPECT_FALSE(firstPoint(pvl).hasKeyword("AdjustedCovarianceMatrix"));

  // A null text means that the keyword must be absent. As a surface source, Ellipsoid, DEM and
  // None are not written; as a radius source, None is the one in this table that is not.
  const struct {
    Point::AprioriSource surface, radius;
    const char *surfaceText, *radiusText;
  } sources[] = {
      {Point::Ellipsoid, Point::Ellipsoid, nullptr, "Ellipsoid"},
      {Point::DEM, Point::Reference, nullptr, "Reference"},
      {Point::None, Point::Basemap, nullptr, "Basemap"},
      {Point::Reference, Point::None, "Reference", nullptr},
      {Point::BundleSolution, Point::User, "BundleSolution", "User"},
  };
  // Each pair is rendered from a fresh point, so a source left from the previous case cannot
  // influence the next one.
  for (const auto &c : sources) {
    Point point = barePoint("P");
    point.set_apriorisurfpointsource(c.surface);
    point.set_aprioriradiussource(c.radius);
    pvl = rendered(point);
    EXPECT_EQ(c.surfaceText != nullptr, firstPoint(pvl).hasKeyword("AprioriXYZSource"));
    if (c.surfaceText) {
      EXPECT_EQ(c.surfaceText, firstPoint(pvl)["AprioriXYZSource"][0]);
    }
    EXPECT_EQ(c.radiusText != nullptr, firstPoint(pvl).hasKeyword("AprioriRadiusSource"));
    if (c.radiusText) {
      EXPECT_EQ(c.radiusText, firstPoint(pvl)["AprioriRadiusSource"][0]);
    }
  }

  // The obsolete ground and tie types have no text of their own and are rendered like a free
  // point.
  for (Point::PointType type : {Point::obsolete_Ground, Point::obsolete_Tie, Point::Free}) {
    Point point = barePoint("P");
    point.set_type(type);
    EXPECT_EQ("Free", firstPoint(rendered(point))["PointType"][0]);
  }

  // Three measures with the reference in the middle show that the index picks exactly one group:
  // group 1 gets Reference = True, groups 0 and 2 get nothing.
  Point three = barePoint("P", 3);
  three.set_referenceindex(1);
  // Setting the field is what matters, not its value: an explicit false is written as No, while
  // measure 1, where the field is unset, has no TrueupRejected.
  three.mutable_measures(0)->set_trueuprejected(false);
  three.mutable_measures(1)->set_linesigma(0.5);
  pvl = rendered(three);
  // This reference points into pvl, so pvl must not be assigned again while object is in use.
  const PvlObject &object = firstPoint(pvl);
  EXPECT_FALSE(object.group(0).hasKeyword("Reference"));
  EXPECT_EQ("True", object.group(1)["Reference"][0]);
  EXPECT_FALSE(object.group(2).hasKeyword("Reference"));
  EXPECT_EQ("No", object.group(0)["TrueupRejected"][0]);
  EXPECT_FALSE(object.group(1).hasKeyword("TrueupRejected"));
  EXPECT_EQ("pixels", object.group(1)["LineSigma"].unit());
  EXPECT_FALSE(object.group(1).hasKeyword("SampleSigma"));
  // An unset chooser name is left out of a measure but still written for a point.
  EXPECT_FALSE(object.group(0).hasKeyword("ChooserName"));
  EXPECT_TRUE(object.hasKeyword("ChooserName"));
  EXPECT_FALSE(firstPoint(rendered(barePoint("P", 3))).group(1).hasKeyword("Reference"));
}

TEST(ControlNetPvl, AHeaderWithoutStringsRendersEmptyValuesWithoutLookingUpRadii) {
  // The header is deliberately left unfilled, so the target name is empty and there are no radii
  // to work with.
  ControlNetFileV0002 network;
  Point point = fullPoint("P1", 1);
  network.PointMessages().push_back(point);
  Pvl pvl = network.toPvl();
  const PvlObject &object = pvl.findObject("ControlNetwork");
  for (const char *name : {"NetworkId", "TargetName", "UserName", "Created", "LastModified",
                           "Description"}) {
    EXPECT_EQ("", object[name][0]) << name;
  }
  EXPECT_EQ("3", object["Version"][0]);
  // The sigmas in meters need the target's radii, so their comment is missing here. Latitude,
  // longitude and radius follow from X, Y and Z alone, which is why AprioriX keeps its comment.
  EXPECT_EQ(0, object.object(0)["AprioriCovarianceMatrix"].comments());
  EXPECT_EQ(1, object.object(0)["AprioriX"].comments());
}

TEST(ControlNetPvl, AnUnknownTargetIsNotRecognized) {
  // The exception is caught by hand because just the beginning of its text is compared; whatever
  // follows the first line may vary.
  try {
    rendered(barePoint("P"), "Planet Nine");
    // Without this the test would pass silently if rendering stopped throwing.
    ADD_FAILURE() << "an unknown target was rendered";
  }
  catch (IException &e) {
    EXPECT_EQ(IException::UnclassifiedError, e.errorType());
    EXPECT_TRUE(e.toString(false).startsWith(
        "**ERROR** The target name, Planet Nine, is not recognized.\n"))
        << e.toString(false).toStdString();
  }
}

TEST(ControlNetPvl, WhatTextCannotSayIsLeftOutOrRefused) {
  // A log entry of a boolean type alone has no keyword.
  Point flagged = barePoint("P", 1);
  // The count of two is the measure's own keywords; a third would mean that the boolean entry had
  // been written after all.
  flagged.mutable_measures(0)->add_log()->set_booldatatype(3);
  EXPECT_EQ(2, firstPoint(rendered(flagged)).group(0).keywords());

  Point unknownLog = barePoint("P", 1);
  // An entry that carries a double value must have a type with a known keyword name. Type 42 has
  // none, so rendering throws instead of dropping the number.
  ControlPointFileEntryV0002_Measure_MeasureLogData *entry = unknownLog.mutable_measures(0)->add_log();
  entry->set_doubledatatype(42);
  entry->set_doubledatavalue(1.0);
  expectError([&] { rendered(unknownLog); }, IException::ProgrammerError, "Unknown data type [42]");

  // Only the adjusted covariance is shortened. The a priori one keeps its six values, so the error
  // must name the adjusted keyword and the count of three.
  Point shortCovariance = fullPoint("Short", 1);
  shortCovariance.mutable_adjustedcovar()->Truncate(3);
  expectError([&] { rendered(shortCovariance); }, IException::IoError,
              "Control point [Short] has a covariance [AdjustedCovarianceMatrix] of [3] values, "
              "but six are needed");
}

// What the writer renders converts back into the same messages.
TEST(ControlNetPvl, TheRenderingConvertsBackIntoTheSameMessages) {
  // The two points cover both extremes: P1 with all that fullPoint sets and three measures, P2
  // with little set and no measures.
  ControlNetFileV0002 network;
  fillHeader(network.HeaderMessage());
  network.PointMessages().push_back(fullPoint("P1", 3));
  network.PointMessages().push_back(barePoint("P2", 0));
  Pvl pvl = network.toPvl();
  // Held as a non-const reference because the conversion takes keywords out of it, and the end of
  // the test inspects what is left.
  PvlObject &object = pvl.findObject("ControlNetwork");
  // The rendering is labelled 3, so it is relabelled to match the version-4 text that other tests
  // feed to the same converter.
  object["Version"].setValue("4");
  std::unique_ptr<ControlNetFileV0002> back(ControlNetVersioner::LatestPvlToBinary(object));
  ControlNetFileV0002 expected;
  fillHeader(expected.HeaderMessage());
  expected.PointMessages().push_back(fullPoint("P1", 3));
  // The round trip is not exact for unset strings. The writer emits ChooserName and DateTime of a
  // point even when they are unset, so they come back as set but empty, and the expected point has
  // to say so.
  Point empty = barePoint("P2", 0);
  empty.set_choosername("");
  empty.set_datetime("");
  expected.PointMessages().push_back(empty);
  EXPECT_TRUE(sameMessages(expected, *back));
  // What was read is taken out; a measure group keeps only its log data.
  EXPECT_EQ(2, object.object(0).group(2).keywords());
  EXPECT_TRUE(object.object(0).group(2).hasKeyword("GoodnessOfFit"));
}

// Case is ignored, and only "true" and "yes" count; "1" does not.
TEST(ControlNetPvl, FlagsSetOnlyOnTrueOrYesAndAreTakenOutWhateverTheyRead) {
  const struct {
    const char *value;
    bool set;
  } cases[] = {{"Yes", true}, {"TRUE", true}, {"yes", true}, {"True", true},
               {"False", false}, {"No", false}, {"1", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.value);
    PvlGroup group("ControlMeasure");
    group += PvlKeyword("Ignore", c.value);
    Measure measure;
    // Copy takes the container, the keyword name, the message and a pointer to the setter, so the
    // same call form serves flags on measures and numbers on points.
    ControlNetVersioner::Copy(group, "Ignore", measure, &Measure::set_ignore);
    // A value that is not true leaves the field unset instead of storing false. After conversion,
    // Ignore = False therefore looks the same as no Ignore keyword.
    EXPECT_EQ(c.set, measure.has_ignore());
    EXPECT_EQ(c.set, measure.ignore());
    EXPECT_EQ(0, group.keywords());
  }

  // A number that does not convert fails before its keyword is taken out.
  PvlObject object("ControlPoint");
  // The text cannot become a number, so Copy throws. Both sides must then be untouched: the
  // keyword is still in the object and the field is still unset.
  object += PvlKeyword("AprioriX", "east");
  Point point;
  EXPECT_THROW(ControlNetVersioner::Copy(object, "AprioriX", point, &Point::set_apriorix),
               IException);
  EXPECT_TRUE(object.hasKeyword("AprioriX"));
  EXPECT_FALSE(point.has_apriorix());
  // A keyword that is absent is no error for Copy; the call simply leaves the field unset.
  ControlNetVersioner::Copy(object, "AprioriY", point, &Point::set_aprioriy);
  EXPECT_FALSE(point.has_aprioriy());
}

TEST(ControlNetPvl, TypesAndReferencesConvertByTheirTables) {
  // Tie is accepted as another spelling of Free. Matching is case-sensitive, unlike that of
  // measure types further down.
  const struct {
    const char *text;
    Point::PointType type;
  } pointTypes[] = {{"Fixed", Point::Fixed},  {"Constrained", Point::Constrained},
                    {"Free", Point::Free},    {"Tie", Point::Free},
                    {"\"\"", Point::Free}};
  for (const auto &c : pointTypes) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.type, convertedPoint(networkWith(std::string("    PointType = ") + c.text +
                                                 "\n    PointId = P1\n"))
                          .type());
  }
  // Any other type is refused, naming the point, rather than read as a
  // free point: a fixed point spelled in lower case would be released.
  for (const char *type : {"Weird", "fixed", "Ground"}) {
    SCOPED_TRACE(type);
    expectError([&] { converted(networkWith(std::string("    PointType = ") + type +
                                            "\n    PointId = P1\n")); },
                IException::IoError,
                QString("Invalid PointType [") + type + "] of control point [P1]");
  }

  // Measure types are compared without regard to case. The failing example below shows how: the
  // text is lowered first, so "Registered" is reported as "registered".
  EXPECT_EQ(Measure::RegisteredPixel,
            convertedPoint(networkWith(pointWithMeasure("      MeasureType = REGISTEREDPIXEL\n")))
                .measures(0)
                .type());
  expectError([] { converted(networkWith(pointWithMeasure("      MeasureType = Registered\n"))); },
              IException::IoError, "Unknown measure type [registered]");

  // The markers stand where each case puts its own Reference values; the lengths 7 and 8 passed to
  // replace are those of @FIRST@ and @SECOND@.
  const std::string twoMeasures =
      "    PointType = Free\n    PointId = P1\n"
      "    Group = ControlMeasure\n      SerialNumber = S1\n      MeasureType = Manual\n"
      "      Reference = @FIRST@\n    End_Group\n"
      "    Group = ControlMeasure\n      SerialNumber = S2\n      MeasureType = Manual\n"
      "      Reference = @SECOND@\n    End_Group\n";
  // An index of -1 means that no reference may be set. Reference accepts "true" in any case but
  // not "yes", so it is stricter than the flags read by Copy. If two measures claim it, the later
  // one wins: "true" and "True" give index 1.
  const struct {
    const char *first, *second;
    int index;
  } references[] = {{"Yes", "No", -1}, {"TRUE", "No", 0}, {"true", "True", 1}, {"No", "yes", -1}};
  for (const auto &c : references) {
    SCOPED_TRACE(std::string(c.first) + " " + c.second);
    std::string text = twoMeasures;
    text.replace(text.find("@FIRST@"), 7, c.first);
    text.replace(text.find("@SECOND@"), 8, c.second);
    const Point point = convertedPoint(networkWith(text));
    EXPECT_EQ(c.index >= 0, point.has_referenceindex());
    if (c.index >= 0) {
      EXPECT_EQ(c.index, point.referenceindex());
    }
  }
}

// Each keyword has its own table of sources. Basemap for AprioriXYZSource and DEM for
// AprioriRadiusSource are accepted in the round trip of fullPoint, yet swapping them is refused
// here.
TEST(ControlNetPvl, SourcesOutsideTheirTablesAreRefused) {
  expectError([] { converted(networkWith("    PointType = Free\n    PointId = P1\n"
                                         "    AprioriRadiusSource = Reference\n")); },
              IException::UserError, "Invalid AprioriRadiusSource, [Reference]");
  expectError([] { converted(networkWith("    PointType = Free\n    PointId = P1\n"
                                         "    AprioriRadiusSource = Basemap\n")); },
              IException::UserError, "Invalid AprioriRadiusSource, [Basemap]");
  expectError([] { converted(networkWith("    PointType = Free\n    PointId = P1\n"
                                         "    AprioriXYZSource = DEM\n")); },
              IException::UserError, "Invalid AprioriXYZSource [DEM]");
  expectError([] { converted(networkWith("    PointType = Free\n    PointId = P1\n"
                                         "    AprioriXYZSource = Ellipsoid\n")); },
              IException::UserError, "Invalid AprioriXYZSource [Ellipsoid]");
  const Point point = convertedPoint(networkWith("    PointType = Free\n    PointId = P1\n"
                                                 "    AprioriXYZSource = None\n"
                                                 "    AprioriRadiusSource = Ellipsoid\n"));
  // None is stored explicitly when read, so the field counts as set. The renderer, in contrast,
  // writes no keyword for None.
  EXPECT_TRUE(point.has_apriorisurfpointsource());
  EXPECT_EQ(Point::None, point.apriorisurfpointsource());
  EXPECT_EQ(Point::Ellipsoid, point.aprioriradiussource());
}

TEST(ControlNetPvl, LeftOverMeasureKeywordsAreLogDataOrRefused) {
  // Once the known measure keywords have been taken out, the rest are tried as log data.
  // GoodnessOfFit becomes an entry of type 2 holding the value as a double.
  const Measure logged =
      convertedPoint(networkWith(pointWithMeasure("      MeasureType = Manual\n"
                                                  "      GoodnessOfFit = 0.8\n")))
          .measures(0);
  // Asserted rather than expected, because log(0) must not be read if there is no entry.
  ASSERT_EQ(1, logged.log_size());
  EXPECT_EQ(2, logged.log(0).doubledatatype());
  EXPECT_EQ(0.8, logged.log(0).doubledatavalue());

  // Names of log data are case-sensitive, so the lower-case spelling matches nothing and is
  // reported as left over.
  expectError([] { converted(networkWith(pointWithMeasure("      MeasureType = Manual\n"
                                                          "      goodnessoffit = 0.8\n"))); },
              IException::ProgrammerError,
              "Unhandled or duplicate keywords in control measure [goodnessoffit]");
  // Reading Sample removes just the first occurrence. The second stays in the group, is not log
  // data, and so ends the conversion.
  expectError([] { converted(networkWith(pointWithMeasure("      MeasureType = Manual\n"
                                                          "      Sample = 1\n      Sample = 2\n"))); },
              IException::ProgrammerError,
              "Unhandled or duplicate keywords in control measure [Sample]");

  // A second keyword of a point is not looked at.
  const Point point = convertedPoint(networkWith("    PointType = Free\n    PointId = P1\n"
                                                 "    AprioriX = 1\n    AprioriX = 2\n"));
  // The first value wins. Unlike a measure, a point is not checked for keywords left over.
  EXPECT_EQ(1.0, point.apriorix());
}

TEST(ControlNetPvl, MissingRequiredKeywordsEndTheConversion) {
  // The failed lookup names both the keyword and its container, so the message shows at which
  // level the text is incomplete.
  expectError([] { converted(networkWith(pointWithMeasure(""))); },
              IException::UnclassifiedError,
              "PVL Keyword [MeasureType] does not exist in [Group = ControlMeasure]");
  expectError([] { converted(networkWith("    PointId = P1\n")); }, IException::UnclassifiedError,
              "PVL Keyword [PointType] does not exist in [Object = ControlPoint]");
  expectError([] { converted("Object = ControlNetwork\n  NetworkId = N\nEnd_Object\nEnd\n"); },
              IException::UnclassifiedError,
              "PVL Keyword [TargetName] does not exist in [Object = ControlNetwork]");
  // A missing PointId, and a missing SerialNumber in the next case, are reported differently: an
  // IoError with a general message that names neither the keyword nor the point.
  expectError([] { converted(networkWith("    PointType = Free\n"
                                         "    Group = ControlMeasure\n      SerialNumber = S\n"
                                         "      MeasureType = Manual\n    End_Group\n")); },
              IException::IoError,
              "There is missing required information in the control points or measures");
  expectError([] { converted(networkWith("    PointType = Free\n    PointId = P\n"
                                         "    Group = ControlMeasure\n"
                                         "      MeasureType = Manual\n    End_Group\n")); },
              IException::IoError,
              "There is missing required information in the control points or measures");
}

TEST(ControlNetPvl, ACovarianceNeedsSixValuesAndUsesNoMore) {
  const Point point =
      convertedPoint(networkWith("    PointType = Free\n    PointId = P1\n"
                                 "    AprioriCovarianceMatrix = (1, 2, 3, 4, 5, 6, 7)\n"));
  // Stops the test if the size is wrong, since the next check reads index 5. The seventh value in
  // the text is ignored, so the last one stored is 6.
  ASSERT_EQ(6, point.aprioricovar_size());
  EXPECT_EQ(6.0, point.aprioricovar(5));
  // Fewer values are refused as the binary form refuses them, naming the point.
  expectError([] { converted(networkWith("    PointType = Free\n    PointId = P1\n"
                                         "    AdjustedCovarianceMatrix = (1, 2, 3)\n")); },
              IException::IoError,
              "Control point [P1] has a covariance [AdjustedCovarianceMatrix] of [3] values, "
              "but six are needed");

  // A point without groups has no measures, a network without points none.
  EXPECT_EQ(0, convertedPoint(networkWith("    PointType = Free\n    PointId = P1\n"))
                   .measures_size());
  // This text has no Version keyword either, and the conversion still succeeds with an empty list
  // of points.
  EXPECT_TRUE(converted("Object = ControlNetwork\n  NetworkId = N\n  TargetName = Mars\n"
                        "  UserName = U\n  Created = C\n  LastModified = L\n  Description = D\n"
                        "End_Object\nEnd\n")
                  ->PointMessages()
                  .empty());
}
