/*
 * Checks each single-version upgrade step of a PVL control network, from version 1 up to 4,
 * directly on PVL text without going through a file. Every test builds a small network from a
 * string, lets one step of ControlNetVersioner change it in place, and then compares keyword
 * names, their order and their values. Sigmas are checked backwards: the covariance that the
 * upgrade wrote is turned into meters again and compared with the sigma that went in. The tests
 * share only constants and helpers, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include <QString>

#include "ControlNetVersioner.h"
#include "Distance.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "IString.h"
#include "Displacement.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SurfacePoint.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // Radii in meters, used only by sigmasOf. They have to describe the same body as the default
  // target Mars, because a covariance made with one set of radii and read with another need not
  // give back the same sigmas.
  const double MarsEquatorial = 3396190.0;
  const double MarsPolar = 3376200.0;

  //! A network object of the version with one point of the given text, on the target.
  Pvl networkOf(const std::string &point, const std::string &version = "1",
                const std::string &target = "Mars") {
    // The point text is pasted in directly before the closing End_Object, so each of its lines,
    // the last included, must end with a newline.
    std::istringstream in("Object = ControlNetwork\n  TargetName = \"" + target +
                          "\"\n  Version = " + version + "\n  Object = ControlPoint\n" + point +
                          "  End_Object\nEnd_Object\nEnd\n");
    Pvl pvl;
    in >> pvl;
    return pvl;
  }

  // The reference points into the given Pvl, so a step run on it changes that Pvl, and the Pvl
  // must outlive the reference.
  PvlObject &networkIn(Pvl &pvl) {
    return pvl.findObject("ControlNetwork");
  }

  PvlObject &pointIn(Pvl &pvl) {
    return networkIn(pvl).object(0);
  }

  //! The point after the step from version 1 to 2.
  PvlObject upgradedPoint(const std::string &point, const std::string &target = "Mars") {
    // The Pvl is local, so the point is returned by value. An exception from the step passes
    // through to the caller, which the expectError checks below rely on.
    Pvl pvl = networkOf(point, "1", target);
    ControlNetVersioner::ConvertVersion1ToVersion2(networkIn(pvl));
    return pointIn(pvl);
  }

  //! The keyword names of a container, in order.
  std::vector<std::string> namesOf(const PvlContainer &container) {
    std::vector<std::string> names;
    // Repeated names are kept, which lets tests count a keyword that was written twice.
    for (int i = 0; i < container.keywords(); ++i) names.push_back(container[i].name().toStdString());
    return names;
  }

  //! The sigmas in meters that a covariance keyword gives at the point's a priori position.
  std::vector<double> sigmasOf(const PvlObject &point, const QString &prefix) {
    // Reverses the upgrade's way from sigmas to a covariance. The result depends on the position
    // as well as on the matrix, since the directions of latitude, longitude and radius turn with
    // the place on the body.
    SurfacePoint position;
    position.SetRadii(Distance(MarsEquatorial, Distance::Meters),
                      Distance(MarsEquatorial, Distance::Meters), Distance(MarsPolar, Distance::Meters));
    position.SetRectangular(Displacement(toDouble(point[prefix + "X"][0]), Displacement::Meters),
                            Displacement(toDouble(point[prefix + "Y"][0]), Displacement::Meters),
                            Displacement(toDouble(point[prefix + "Z"][0]), Displacement::Meters));
    const PvlKeyword &covariance = point.findKeyword(prefix + "CovarianceMatrix");
    SurfacePoint::CovarianceMatrix matrix(3);
    // The six values are the upper triangle row by row: XX, XY, XZ, YY, YZ, ZZ. The text (1, 0, 0,
    // 1, 0, 1) is thus the identity matrix.
    matrix(0, 0) = toDouble(covariance[0]);
    matrix(0, 1) = toDouble(covariance[1]);
    matrix(0, 2) = toDouble(covariance[2]);
    matrix(1, 1) = toDouble(covariance[3]);
    matrix(1, 2) = toDouble(covariance[4]);
    matrix(2, 2) = toDouble(covariance[5]);
    position.SetRectangularMatrix(matrix);
    // Callers index the result by this order: latitude, longitude, radius.
    return {position.GetLatSigmaDistance().meters(), position.GetLonSigmaDistance().meters(),
            position.GetLocalRadiusSigma().meters()};
  }
}

TEST(ControlNetUpgrade, Version1TargetsAndNamesBecomeThoseOfVersion2) {
  Pvl pvl = networkOf("    PointType = Tie\n    PointId = P\n    Held = True\n"
                      "    AprioriLatLonSource = User\n    AprioriLatLonSourceFile = u.txt\n"
                      "    X = 1\n    Y = 2\n    Z = 3\n    ApostCovarianceMatrix = (1, 0, 0, 1, 0, 1)\n",
                      "1", "MRO/MARS");
  ControlNetVersioner::ConvertVersion1ToVersion2(networkIn(pvl));
  EXPECT_EQ("2", networkIn(pvl)["Version"][0]);
  EXPECT_EQ("Mars", networkIn(pvl)["TargetName"][0]);
  // The whole list is compared, so order counts and extra keywords fail. Held stays beside the
  // type it changed, and X, Y and Z become adjusted coordinates without giving a priori ones,
  // unlike the spherical positions tested below.
  EXPECT_EQ((std::vector<std::string>{"PointType", "PointId", "Held", "AprioriXYZSource",
                                      "AprioriXYZSourceFile", "AdjustedX", "AdjustedY", "AdjustedZ",
                                      "AdjustedCovarianceMatrix", "LatitudeConstrained",
                                      "LongitudeConstrained", "RadiusConstrained"}),
            namesOf(pointIn(pvl)));
  // Held = True turned the Tie point into a Ground point.
  EXPECT_EQ("Ground", pointIn(pvl)["PointType"][0]);
  EXPECT_EQ("False", pointIn(pvl)["LatitudeConstrained"][0]);

  // Held counts only when it reads exactly True.
  EXPECT_EQ("Tie", upgradedPoint("    PointType = Tie\n    PointId = P\n    Held = true\n")["PointType"][0]);
}

TEST(ControlNetUpgrade, AnUnknownTargetIsNotRecognizedEvenWithoutPoints) {
  // The point has no coordinates or sigmas, so the failure comes from the target name itself and
  // not from a conversion that needs radii.
  Pvl pvl = networkOf("    PointType = Tie\n    PointId = P\n", "1", "Planet Nine");
  try {
    ControlNetVersioner::ConvertVersion1ToVersion2(networkIn(pvl));
    ADD_FAILURE() << "an unknown target was upgraded";
  }
  catch (IException &e) {
    EXPECT_EQ(IException::IoError, e.errorType());
    // Only the start is compared, so further messages about the cause may follow the first line.
    EXPECT_TRUE(e.toString(false).startsWith("**I/O ERROR** The target name is not recognized.\n"))
        << e.toString(false).toStdString();
  }
}

TEST(ControlNetUpgrade, SphericalPositionsBecomeRectangularOnes) {
  const PvlObject point = upgradedPoint(
      "    PointType = Tie\n    PointId = P\n"
      "    Latitude = 10.0 <degrees>\n    Longitude = 200.0 <degrees>\n    Radius = 3390000.0 <meters>\n");
  // The expected values are worked out independently of the upgrade: x is about -3137162, y about
  // -1141834 and z about 588667 meters.
  const double lat = 10.0 * M_PI / 180, lon = 200.0 * M_PI / 180, r = 3390000.0;
  const double expected[3] = {r * std::cos(lat) * std::cos(lon), r * std::cos(lat) * std::sin(lon),
                              r * std::sin(lat)};
  const char *axes[3] = {"X", "Y", "Z"};
  for (int i = 0; i < 3; ++i) {
    // The input has no a priori position, so the adjusted one must serve for both. The check after
    // the tolerance compares the texts, which must agree to the last digit.
    for (const QString prefix : {"Adjusted", "Apriori"}) {
      const PvlKeyword &keyword = point.findKeyword(prefix + axes[i]);
      EXPECT_NEAR(expected[i], toDouble(keyword[0]), 1e-6) << keyword.name().toStdString();
      EXPECT_EQ("meters", keyword.unit());
      EXPECT_EQ(point.findKeyword(QString("Adjusted") + axes[i])[0], keyword[0]);
    }
  }
  // The spherical keywords stay in the point beside the rectangular ones made from them.
  EXPECT_TRUE(point.hasKeyword("Latitude"));

  // With its own a priori position the adjusted one does not give it, and
  // latitudes past the pole are taken as they are.
  const PvlObject both = upgradedPoint(
      "    PointType = Tie\n    PointId = P\n"
      "    AprioriLatitude = 100.0\n    AprioriLongitude = 0.0\n    AprioriRadius = 1000.0\n"
      "    Latitude = 0.0\n    Longitude = 0.0\n    Radius = 2000.0\n");
  // This is 1000 * cos(100 degrees). A latitude clamped to the pole would give 0 instead.
  EXPECT_NEAR(-173.64817766693, toDouble(both["AprioriX"][0]), 1e-9);
  EXPECT_NEAR(2000.0, toDouble(both["AdjustedX"][0]), 1e-9);
  const std::vector<std::string> names = namesOf(both);
  // A second AprioriX would mean that the adjusted position had been copied over as well, which a
  // lookup by name alone might not show.
  EXPECT_EQ(1, std::count(names.begin(), names.end(), "AprioriX"));

  // A position with only some of its three parts is an error, not a position to be skipped.
  expectError([] { upgradedPoint("    PointType = Tie\n    PointId = P\n    Latitude = 1\n    Longitude = 2\n"); },
              IException::UnclassifiedError,
              "PVL Keyword [Radius] does not exist in [Object = ControlPoint]");
}

TEST(ControlNetUpgrade, SigmasAreClampedAndBecomeCovariances) {
  // Pairs the sigma text with the meters expected back. 10000 serves both as the upper limit and
  // as the replacement for zero, negative and NaN values, so 20000 and -5 end up alike.
  const struct {
    const char *sigma;
    double meters;
  } cases[] = {{"500", 500.0}, {"0", 10000.0}, {"-5", 10000.0}, {"20000", 10000.0}, {"NaN", 10000.0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.sigma);
    // AprioriSigmaLongitude is left out on purpose: the 10000 expected for it below is the value a
    // missing sigma gets once another one is given.
    const PvlObject point = upgradedPoint(
        std::string("    PointType = Tie\n    PointId = P\n"
                    "    AprioriLatitude = 10\n    AprioriLongitude = 20\n    AprioriRadius = 3396190\n"
                    "    AprioriSigmaLatitude = ") + c.sigma + "\n    AprioriSigmaRadius = 250\n");
    const std::vector<double> sigmas = sigmasOf(point, "Apriori");
    // The tolerance grows with the value, from 0.0005 m at 500 to 0.01 m at 10000.
    EXPECT_NEAR(c.meters, sigmas[0], 1e-6 * c.meters);
    EXPECT_NEAR(10000.0, sigmas[1], 1e-2);
    EXPECT_NEAR(250.0, sigmas[2], 1e-6);
    EXPECT_EQ(6, point["AprioriCovarianceMatrix"].size());
    // Longitude is constrained too, although the input gives no sigma for it.
    for (const char *name : {"LatitudeConstrained", "LongitudeConstrained", "RadiusConstrained"}) {
      EXPECT_EQ("True", point[name][0]) << name;
    }
  }

  // The radius sigma alone constrains the radius; the others follow from the covariance.
  const PvlObject radiusOnly = upgradedPoint(
      "    PointType = Tie\n    PointId = P\n    AprioriLatitude = 10\n    AprioriLongitude = 20\n"
      "    AprioriRadius = 3396190\n    AprioriSigmaRadius = 100\n");
  // The position of RadiusConstrained before the covariance, and of the other two after it, shows
  // the two origins.
  EXPECT_EQ((std::vector<std::string>{"PointType", "PointId", "AprioriLatitude",
                                      "AprioriLongitude", "AprioriRadius", "AprioriSigmaRadius",
                                      "AprioriX", "AprioriY", "AprioriZ", "RadiusConstrained",
                                      "AprioriCovarianceMatrix", "LatitudeConstrained",
                                      "LongitudeConstrained"}),
            namesOf(radiusOnly));

  // An earlier adjusted covariance keeps its place before the one from the sigmas.
  const PvlObject adjusted = upgradedPoint(
      "    PointType = Tie\n    PointId = P\n    X = 1000000\n    Y = 2000000\n    Z = 2500000\n"
      "    ApostCovarianceMatrix = (1, 0, 0, 1, 0, 1)\n    AdjustedSigmaLatitude = 30\n");
  std::vector<std::string> names = namesOf(adjusted);
  // Two keywords share this name, and the lookup by name on the next line gives the first: its 1
  // comes from the ApostCovarianceMatrix of the input.
  EXPECT_EQ(2, std::count(names.begin(), names.end(), "AdjustedCovarianceMatrix"));
  EXPECT_EQ("1", adjusted["AdjustedCovarianceMatrix"][0]);
  // The flag may be missing or differ from True. Its presence is tested first because looking up a
  // keyword that does not exist throws.
  EXPECT_FALSE(adjusted.hasKeyword("LatitudeConstrained") && adjusted["LatitudeConstrained"][0] == "True");

  // Sigmas along latitude and longitude cannot be turned into a rectangular covariance without a
  // position, so a sigma on its own is an error.
  expectError([] { upgradedPoint("    PointType = Tie\n    PointId = P\n    AprioriSigmaLatitude = 5\n"); },
              IException::UnclassifiedError,
              "PVL Keyword [AprioriZ] does not exist in [Object = ControlPoint]");
}

TEST(ControlNetUpgrade, Version1MeasuresTakeTheirNewTypesAndLoseEmptyValues) {
  const PvlObject point = upgradedPoint(
      "    PointType = Tie\n    PointId = P\n    ChooserName = \"\"\n    DateTime = \"\"\n"
      "    Group = ControlMeasure\n      SerialNumber = A\n      MeasureType = Unmeasured\n"
      "      Line = 5\n    End_Group\n"
      "    Group = ControlMeasure\n      SerialNumber = B\n      MeasureType = unmeasured\n"
      "      Sample = 4\n      Line = 5\n    End_Group\n"
      "    Group = ControlMeasure\n      SerialNumber = C\n      MeasureType = ValidatedManual\n"
      "      ErrorSample = 0.5\n      ErrorLine = 0\n      Diameter = 0.0\n      ErrorMagnitude = 1\n"
      "      ZScore = 2\n      ChooserName = \"\"\n    End_Group\n"
      "    Group = ControlMeasure\n      SerialNumber = D\n      MeasureType = ESTIMATED\n    End_Group\n"
      "    Group = ControlMeasure\n      SerialNumber = E\n      MeasureType = automaticsubpixel\n    End_Group\n"
      "    Group = ControlMeasure\n      SerialNumber = F\n      MeasureType = Manual\n    End_Group\n"
      "    Group = ControlMeasure\n      SerialNumber = G\n      MeasureType = Invented\n    End_Group\n");
  EXPECT_FALSE(point.hasKeyword("ChooserName"));
  EXPECT_FALSE(point.hasKeyword("DateTime"));
  // One row for each measure, A to G. A lacks Sample, so it gains the missing coordinate and
  // Ignore, while B has both and gains neither. C keeps only its nonzero ErrorSample, renamed: the
  // zero and empty values go, and so do ErrorMagnitude and ZScore despite their values. D and E
  // show that case does not matter for type names, and G that an unknown type passes through.
  const struct {
    std::vector<std::string> names;
    const char *type;
  } expected[] = {
      {{"SerialNumber", "MeasureType", "Line", "Sample", "Ignore"}, "Candidate"},
      {{"SerialNumber", "MeasureType", "Sample", "Line"}, "Candidate"},
      {{"SerialNumber", "MeasureType", "SampleResidual"}, "RegisteredPixel"},
      {{"SerialNumber", "MeasureType"}, "Candidate"},
      {{"SerialNumber", "MeasureType"}, "RegisteredSubPixel"},
      {{"SerialNumber", "MeasureType"}, "Manual"},
      {{"SerialNumber", "MeasureType"}, "Invented"},
  };
  // An assertion that stops the test, because the loop indexes the groups and would otherwise ask
  // for ones that are not there.
  ASSERT_EQ(7, point.groups());
  for (int g = 0; g < 7; ++g) {
    SCOPED_TRACE(g);
    EXPECT_EQ(expected[g].names, namesOf(point.group(g)));
    EXPECT_EQ(expected[g].type, point.group(g)["MeasureType"][0]);
  }
  // Both coordinates are reset when one is missing, so the Line = 5 of the input is lost.
  EXPECT_EQ("0.0", point.group(0)["Sample"][0]);
  EXPECT_EQ("0.0", point.group(0)["Line"][0]);
  EXPECT_EQ("Yes", point.group(0)["Ignore"][0]);
  EXPECT_EQ("0.5", point.group(2)["SampleResidual"][0]);
}

TEST(ControlNetUpgrade, CovariancesMakePointsConstrainedAndOldTypesBecomeNewOnes) {
  Pvl pvl = networkOf("    PointType = Ground\n    PointId = P\n"
                      "    AdjustedCovarianceMatrix = (1, 0, 0, 1, 0, 1)\n",
                      "2");
  ControlNetVersioner::ConvertVersion2ToVersion3(networkIn(pvl));
  EXPECT_EQ("3", networkIn(pvl)["Version"][0]);
  EXPECT_EQ("Constrained", pointIn(pvl)["PointType"][0]);
  // Continues on the network that the previous step changed; a point already Constrained must come
  // through this step as it is.
  ControlNetVersioner::ConvertVersion3ToVersion4(networkIn(pvl));
  EXPECT_EQ("4", networkIn(pvl)["Version"][0]);
  EXPECT_EQ("Constrained", pointIn(pvl)["PointType"][0]);

  // Only the exact spellings Ground and Tie are renamed. Other cases stay as written, unlike the
  // measure types of version 1, and the new names are left alone.
  const struct {
    const char *before, *after;
  } types[] = {{"Ground", "Fixed"}, {"Tie", "Free"},       {"ground", "ground"},
               {"GROUND", "GROUND"}, {"Fixed", "Fixed"},   {"Free", "Free"}};
  for (const auto &c : types) {
    Pvl network = networkOf(std::string("    PointType = ") + c.before + "\n    PointId = P\n", "3");
    ControlNetVersioner::ConvertVersion3ToVersion4(networkIn(network));
    EXPECT_EQ(c.after, pointIn(network)["PointType"][0]) << c.before;
  }

  // Without a covariance the step to version 3 leaves the type; Tie becomes Free only in the step
  // to version 4.
  Pvl free = networkOf("    PointType = Tie\n    PointId = P\n", "2");
  ControlNetVersioner::ConvertVersion2ToVersion3(networkIn(free));
  EXPECT_EQ("Tie", pointIn(free)["PointType"][0]);
}
