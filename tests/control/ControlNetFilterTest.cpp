/*
 * Runs the filters of ControlNetFilter on a small network of five points, P01 to P05, and compares
 * both what is left of the network and the exact text of the report. A filter changes the
 * ControlNet it was given by pointer, so each case builds its own network, and tests that call two
 * filters in a row check the second against what the first left. Point filters delete whole
 * points, while image filters delete measures and leave the points behind, possibly empty. The
 * report is read back through one helper, which makes the expected texts independent of the
 * fixture's names.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QString>
#include <QStringList>

#include "AnalysisNetwork.h"
#include "ControlNet.h"
#include "ControlNetFilter.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "QtPrinting.h"

using namespace Tavi;
using namespace Tavi::Testing;

// The titles every point report begins with.
#define POINT_TITLES \
  "PointID, PointType, PointIgnored, PointEditLocked, TotalMeasures, MeasuresIgnored, " \
  "MeasuresEditLocked, "

namespace {
  using Filter = void (ControlNetFilter::*)(const PvlGroup &, bool);

  // Appends the keywords in list order. The group is called Filter whichever filter receives it,
  // so the group names in the expected errors, such as Point_PixelShift, come from the filters and
  // not from here.
  PvlGroup group(const QList<QPair<QString, QString>> &keywords) {
    PvlGroup result("Filter");
    for (const auto &keyword : keywords) result += PvlKeyword(keyword.first, keyword.second);
    return result;
  }

  // One row of the table test. The survivors are listed in the order GetPointIds gives them, and
  // the report uses the placeholders that report() puts in.
  struct FilterCase {
    const char *name;
    Filter filter;
    QList<QPair<QString, QString>> keywords;
    QStringList survivors;
    const char *report;
  };

  // GoogleTest creates a new fixture object for each test, so m_report is set up anew each time,
  // but the cases looped over inside one test share the same path.
  class NetworkFilters : public AnalysisNetwork {
    protected:
      //! The report with the fixture's file names and serial numbers as {fA} and {sA}.
      QString report() const {
        QString text = read(m_report);
        // Four images are covered because one test also gets a row for the unused image D. For i =
        // 2 the letter is C, and that image's name and serial become {fC} and {sC}.
        for (int i = 0; i < 4; i++) {
          const QChar image('A' + i);
          text.replace(m_files[i], QString("{f%1}").arg(image));
          text.replace(m_serials[i], QString("{s%1}").arg(image));
        }
        return text;
      }

      QString m_report = m_folder.path() + "/report.txt";
  };
}

TEST_F(NetworkFilters, EachFilterKeepsItsPointsAndReportsThem) {
  // Texts are compared to the last comma and space, in which the filters differ. Where several
  // points are reported here, rows run from the last point to the first. For residuals and
  // goodness of fit, one passing measure keeps the point and its other measure is listed too: with
  // GreaterThan 0.9, P01 stays because image B has 0.95, although A has 0.8. The measure property
  // filter lists just the matching measures, so P04 gets one row, for its manual measure on B.
  const FilterCase cases[] = {
      {"ids", &ControlNetFilter::PointIDFilter, {{"Expression", "P0*4"}}, {"P04"},
       POINT_TITLES "\n"
       "P04, Free, False, False, 2, 1, 0, \n"},
      {"ids without parts", &ControlNetFilter::PointIDFilter, {{"Expression", "**"}},
       {"P01", "P02", "P03", "P04", "P05"},
       POINT_TITLES "\n"},
      {"residuals, a negative bound acting as its magnitude",
       &ControlNetFilter::PointResMagnitudeFilter, {{"LessThan", "-1"}}, {"P01"},
       "PointID, PointType, PointIgnored, PointEditLocked, FileName, SerialNumber, ResidualMagnitude, MeasureType, MeasureIgnored, MeasureEditLocked, Reference, \n"
       "P01, Free, False, False, {fA}, {sA}, 5.0, Candidate, False, False, True\n"
       "P01, Free, False, False, {fB}, {sB}, 1.0, Candidate, False, False, False\n"},
      {"edit locks, none asked for", &ControlNetFilter::PointEditLockFilter, {},
       {"P01", "P03", "P04", "P05"},
       POINT_TITLES "\n"
       "P05, Free, False, False, 2, 0, 0\n"
       "P04, Free, False, False, 2, 1, 0\n"
       "P03, Fixed, True, False, 2, 1, 0\n"
       "P01, Free, False, False, 2, 0, 0\n"},
      {"edit locks asked for in capitals", &ControlNetFilter::PointEditLockFilter,
       {{"EditLock", "TRUE"}}, {"P02"},
       POINT_TITLES "\n"
       "P02, Constrained, False, True, 3, 0, 2\n"},
      {"locked measures", &ControlNetFilter::PointNumMeasuresEditLockFilter,
       {{"LessThan", "5"}, {"GreaterThan", "1"}}, {"P02"},
       POINT_TITLES "FileName, SerialNumber, MeasureType, MeasureIgnored, MeasureEditLocked, Reference\n"
       "P02, Constrained, False, True, 3, 0, 2, {fA}, {sA}, Candidate, False, True, True\n"
       "P02, Constrained, False, True, 3, 0, 2, {fB}, {sB}, Candidate, False, False, False\n"
       "P02, Constrained, False, True, 3, 0, 2, {fC}, {sC}, Candidate, False, True, False\n"},
      {"pixel shifts, both bounds inclusive", &ControlNetFilter::PointPixelShiftFilter,
       {{"LessThan", "2"}, {"GreaterThan", "1"}}, {"P01"},
       "PointID, PointType, PointIgnored, PointEditLocked, FileName, SerialNumber, PixelShift, MeasureType, MeasureIgnored, MeasureEditLocked, Reference, \n"
       "P01, Free, False, False, {fA}, {sA}, 1.0, Candidate, False, False, True\n"
       "P01, Free, False, False, {fB}, {sB}, 2.0, Candidate, False, False, False\n"},
      {"measure counts", &ControlNetFilter::PointMeasuresFilter,
       {{"LessThan", "2"}, {"GreaterThan", ""}}, {"P01", "P03", "P04", "P05"},
       POINT_TITLES "FileName, SerialNum, MeasureType, MeasureIgnore, MeasureEditLock, Reference\n"
       "P05, Free, False, False, 2, 0, 0, {fB}, {sB}, Candidate, False, False, True\n"
       "P05, Free, False, False, 2, 0, 0, {fC}, {sC}, Candidate, False, False, False\n"
       "P04, Free, False, False, 2, 1, 0, {fB}, {sB}, Manual, True, False, False\n"
       "P04, Free, False, False, 2, 1, 0, {fC}, {sC}, Candidate, False, False, True\n"
       "P03, Fixed, True, False, 2, 1, 0, {fA}, {sA}, Candidate, False, False, True\n"
       "P03, Fixed, True, False, 2, 1, 0, {fC}, {sC}, Candidate, True, False, False\n"
       "P01, Free, False, False, 2, 0, 0, {fA}, {sA}, Candidate, False, False, True\n"
       "P01, Free, False, False, 2, 0, 0, {fB}, {sB}, Candidate, False, False, False\n"},
      {"point types", &ControlNetFilter::PointPropertiesFilter, {{"PointType", "FREE"}},
       {"P01", "P04", "P05"},
       POINT_TITLES "\n"
       "P05, Free, False, False, 2, 0, 0, \n"
       "P04, Free, False, False, 2, 1, 0, \n"
       "P01, Free, False, False, 2, 0, 0, \n"},
      {"ignored points", &ControlNetFilter::PointPropertiesFilter, {{"Ignore", "1"}}, {"P03"},

       POINT_TITLES "\n"
       "P03, Fixed, True, False, 2, 1, 0, \n"},
      {"an unknown point type", &ControlNetFilter::PointPropertiesFilter,
       {{"PointType", "Loose"}}, {},
       POINT_TITLES "\n"},
      {"measure types", &ControlNetFilter::PointMeasurePropertiesFilter,
       {{"MeasureType", "manual"}}, {"P04"},
       POINT_TITLES "FileName, SerialNumber, MeasureIgnored, MeasureType, MeasureEditLocked, Reference,\n"
       "P04, Free, False, False, 2, 1, 0, {fB}, {sB},True, Manual, False, False\n"},
      {"ignored measures", &ControlNetFilter::PointMeasurePropertiesFilter,
       {{"Ignore", "True"}}, {"P03", "P04"},
       POINT_TITLES "FileName, SerialNumber, MeasureIgnored, MeasureType, MeasureEditLocked, Reference,\n"
       "P04, Free, False, False, 2, 1, 0, {fB}, {sB},True, Manual, False, False\n"
       "P03, Fixed, True, False, 2, 1, 0, {fC}, {sC},True, Candidate, False, False\n"},
      {"goodness of fit", &ControlNetFilter::PointGoodnessOfFitFilter,
       {{"GreaterThan", "0.9"}}, {"P01"},
       POINT_TITLES "FileName, SerialNumber, GoodnessOfFit, MeasureType, MeasureIgnored, MeasureEditLocked, Reference\n"
       "P01, Free, False, False, 2, 0, 0, {fA}, {sA}, 0.8, Candidate, False, False, True\n"
       "P01, Free, False, False, 2, 0, 0, {fB}, {sB}, 0.95, Candidate, False, False, False\n"},
      {"images", &ControlNetFilter::PointCubeNamesFilter, {}, {},
       POINT_TITLES "FileName, SerialNumber, ImageTotalPoints, ImagePointsIgnored, ImagePointsEditLocked, ImagePointsFixed, ImagePointsConstrained, ImagePointsFree, ImageConvexHullRatio,ImageMeasureIgnored, ImageMeasureEditLocked, \n"},
      {"image distances", &ControlNetFilter::PointDistanceFilter,
       {{"MaxDistance", "11"}, {"Units", "Meters"}}, {"P03", "P04"},
       POINT_TITLES "Point#Distance >>, \n"
       "P04, Free, False, False, 2, 1, 0, P03#10.0498756211209, \n"
       "P03, Fixed, True, False, 2, 1, 0, P04#10.0498756211209, \n"},
      {"image distances of zero", &ControlNetFilter::PointDistanceFilter, {}, {},
       POINT_TITLES "Point#Distance >>, \n"},
  };
  for (const FilterCase &test : cases) {
    SCOPED_TRACE(test.name);
    // A network shared between the cases would reach the second one already reduced.
    ControlNet net;
    build(net);
    ControlNetFilter filter(&net, m_list);
    // The path is the same for the whole table, so the exact comparison below also demands that a
    // new report replaces the earlier one instead of being appended to it.
    filter.SetOutputFile(m_report);
    (filter.*test.filter)(group(test.keywords), true);
    EXPECT_EQ(test.survivors, QStringList(net.GetPointIds()));
    EXPECT_EQ(test.report, report());
  }
}

// Which bounds are accepted differs by filter. Equal bounds are refused for pixel shifts (2 and 2)
// and hull ratios (0.5 and 0.5), while the image point count accepts 3 and 3 in the next test. An
// absent MaxDistance is refused for images, yet PointDistanceFilter accepts an empty group and
// then keeps no point. An empty GreaterThan passes in the measure count filter, but an empty
// LessThan fails its conversion in the locked measures filter.
TEST_F(NetworkFilters, InvalidDefinitionsRaiseBeforeAnythingIsWrittenOrRemoved) {
  const struct {
    Filter filter;
    QList<QPair<QString, QString>> keywords;
    // Kept per case because the empty integer bound fails in the conversion and raises an
    // UnclassifiedError, where the other cases raise a UserError.
    IException::ErrorType type;
    QString message;
  } cases[] = {
      {&ControlNetFilter::PointResMagnitudeFilter, {{"LessThan", "1"}, {"GreaterThan", "2"}},
       IException::UserError, "Invalid Deffile - Check Point_ResidualMagnitude Group\n"},
      {&ControlNetFilter::PointPixelShiftFilter, {{"LessThan", "2"}, {"GreaterThan", "2"}},
       IException::UserError, "Invalid Deffile - Check Point_PixelShift Group\n"},
      {&ControlNetFilter::PointMeasuresFilter, {{"LessThan", "-3"}}, IException::UserError,
       "Invalid Deffile - Check Point_NumMeasures Group\n"},
      {&ControlNetFilter::PointNumMeasuresEditLockFilter, {{"LessThan", "1"}, {"GreaterThan", "2"}},
       IException::UserError, "Invalid Deffile - Check Point_MeasureEditLock Group\n"},
      {&ControlNetFilter::PointNumMeasuresEditLockFilter, {{"LessThan", ""}},
       IException::UnclassifiedError, "Failed to convert string [] to an integer"},
      {&ControlNetFilter::PointLatLonFilter, {{"MinLat", "10"}, {"MaxLat", "9.5"}},
       IException::UserError, "Invalid Deffile - Check Point_LatLon Group\n"},
      {&ControlNetFilter::CubeConvexHullFilter, {{"LessThan", "0.5"}, {"GreaterThan", "0.5"}},
       IException::UserError, "Invalid Deffile - Check Cube_ConvexHullRatio Group\n"},
      {&ControlNetFilter::CubeNumPointsFilter, {{"LessThan", "2"}, {"GreaterThan", "3"}},
       IException::UserError, "Invalid Deffile - Check Cube_NumPoints Group\n"},
      {&ControlNetFilter::CubeDistanceFilter, {}, IException::UserError,
       "Invalid Deffile - Check Cube_Distance Group\n"},
      // A bound that is not a number orders with nothing, so nothing would pass it.
      {&ControlNetFilter::PointResMagnitudeFilter, {{"LessThan", "NaN"}}, IException::UserError,
       "Invalid Deffile - Check Point_ResidualMagnitude Group\n"},
      {&ControlNetFilter::PointPixelShiftFilter, {{"LessThan", "2"}, {"GreaterThan", "nan"}},
       IException::UserError, "Invalid Deffile - Check Point_PixelShift Group\n"},
      {&ControlNetFilter::PointLatLonFilter, {{"MaxLon", "NaN"}}, IException::UserError,
       "Invalid Deffile - Check Point_LatLon Group\n"},
      {&ControlNetFilter::CubeConvexHullFilter, {{"LessThan", "NaN"}}, IException::UserError,
       "Invalid Deffile - Check Cube_ConvexHullRatio Group\n"},
      {&ControlNetFilter::CubeDistanceFilter, {{"MaxDistance", "NaN"}}, IException::UserError,
       "Invalid Deffile - Check Cube_Distance Group\n"},
  };
  for (const auto &test : cases) {
    SCOPED_TRACE(test.message.toStdString());
    ControlNet net;
    build(net);
    ControlNetFilter filter(&net, m_list);
    filter.SetOutputFile(m_report);
    try {
      (filter.*test.filter)(group(test.keywords), true);
      // ADD_FAILURE does not leave the test, so the checks after the catch and the remaining cases
      // still run when no error is raised.
      ADD_FAILURE() << "no error";
    }
    catch (IException &e) {
      EXPECT_EQ(test.type, e.errorType());
      // The message's closing line feed is not part of its rendering.
      EXPECT_EQ(renderedError(test.type, test.message.trimmed()), e.toString(false));
    }
    // The flag passed above asks for a report, so an empty one shows that the filter raised before
    // it wrote.
    EXPECT_EQ(5, net.GetNumPoints());
    EXPECT_EQ("", report());
  }
}

// In the full network the images have 3 (A), 4 (B) and 4 (C) points. Dropping P02, the one
// edit-locked point, makes them 2, 3 and 3, so bounds of 3 and 3 keep B and C. Judged by the old
// totals, they would have kept A instead.
TEST_F(NetworkFilters, OnlyTheLastFilterWritesAndLaterFiltersSeeTheReducedNetwork) {
  ControlNet net;
  build(net);
  ControlNetFilter filter(&net, m_list);
  filter.SetOutputFile(m_report);
  // An empty group asks for points without an edit lock. With false the network is reduced but
  // nothing is written.
  filter.PointEditLockFilter(group({}), false);
  EXPECT_EQ("", report());
  // The images' totals the next filter reads are those of the reduced network.
  filter.CubeNumPointsFilter(group({{"LessThan", "3"}, {"GreaterThan", "3"}}), true);
  // Image rows run from the end of the list, C before B. B's hull ratio follows the reduced
  // network too: 0.418701171875 here, against 0.562255859375 with P02 still among its points.
  EXPECT_EQ("FileName, SerialNumber, ImageTotalPoints, ImagePointsIgnored, "
            "ImagePointsEditLocked, ImagePointsFixed, ImagePointsConstrained, ImagePointsFree, "
            "ImageConvexHullRatio,\n"
            "{fC}, {sC}, 3, 1, 0, 1, 0, 2, 0.33203125\n"
            "{fB}, {sB}, 3, 0, 0, 0, 0, 3, 0.418701171875\n",
            report());
  // Image A (two points left) lost its measures; its points keep their others.
  EXPECT_EQ(QStringList({"P01", "P03", "P04", "P05"}), QStringList(net.GetPointIds()));
  EXPECT_FALSE(net.GetPoint(QString("P01"))->HasSerialNumber(serial('A')));
  EXPECT_EQ(1, net.GetPoint(QString("P03"))->GetNumMeasures());
}

// The two filters remove images in turn: first A, whose hull ratio is too small for 0.32, then B,
// which the expression does not match. P02 is edit locked and so is its measure on A. That measure
// goes all the same, and the point must be found locked again afterwards.
TEST_F(NetworkFilters, ImageFiltersRemoveMeasuresAndRelockTheirPoints) {
  ControlNet net;
  build(net);
  ControlNetFilter filter(&net, m_list);
  filter.SetOutputFile(m_report);
  filter.CubeConvexHullFilter(group({{"GreaterThan", "0.32"}}), false);
  EXPECT_TRUE(net.GetPoint(QString("P02"))->IsEditLocked());
  EXPECT_EQ(2, net.GetPoint(QString("P02"))->GetNumMeasures());
  EXPECT_EQ(QStringList({"P01", "P02", "P03", "P04", "P05"}), QStringList(net.GetPointIds()));

  // Rows after the removals, in list order, with the refreshed statistics.
  filter.CubeNameExpressionFilter(group({{"Expression", "T12*:27"}}), true);
  // C's row adds up from its four points: P03 is ignored and fixed, P02 is edit locked and
  // constrained, P04 and P05 are free. The type columns give 1 + 1 + 2 = 4, while the ignored and
  // locked columns count the same points again.
  EXPECT_EQ("FileName, SerialNumber, ImageTotalPoints, ImagePointsIgnored, "
            "ImagePointsEditLocked, ImagePointsFixed, ImagePointsConstrained, ImagePointsFree, "
            "ImageConvexHullRatio,\n"
            "{fC}, {sC}, 4, 1, 1, 1, 1, 2, 0.33203125\n",
            report());
  // P01 was measured on A and B, both now gone, and remains in the network without measures.
  EXPECT_EQ(0, net.GetPoint(QString("P01"))->GetNumMeasures());
  EXPECT_TRUE(net.GetPoint(QString("P02"))->IsEditLocked());
}

// Without a Units keyword the distance is taken in pixels on the image. An image stays when some
// pair of its points is closer than MaxDistance, and its row gives the pair once, as distance,
// first id and second id.
TEST_F(NetworkFilters, ImageDistancesPairPointsOfOneImage) {
  ControlNet net;
  build(net);
  ControlNetFilter filter(&net, m_list);
  filter.SetOutputFile(m_report);
  // C holds P02 and P03 two pixels apart; a pair at exactly the distance is none.
  filter.CubeDistanceFilter(group({{"MaxDistance", "3"}}), true);
  EXPECT_EQ("FileName, SerialNumber, ImageTotalPoints, ImagePointsIgnored, "
            "ImagePointsEditLocked, ImagePointsFixed, ImagePointsConstrained, ImagePointsFree, "
            "ImageConvexHullRatio,Distance_PointIDs >>, \n"
            "{fC}, {sC}, 4, 1, 1, 1, 1, 2, 0.33203125, 2.0#P02#P03,\n",
            report());
  EXPECT_EQ(1, net.GetPoint(QString("P02"))->GetNumMeasures());
  EXPECT_EQ(0, net.GetPoint(QString("P01"))->GetNumMeasures());
}

// A point stays when one of its measures is on a listed image; P01, on A and B, is the one
// dropped. The second value matches no image and neither raises an error nor keeps a point.
TEST_F(NetworkFilters, PointsOfListedImages) {
  ControlNet net;
  build(net);
  ControlNetFilter filter(&net, m_list);
  filter.SetOutputFile(m_report);
  filter.PointCubeNamesFilter(group({{"Image", serial('C')}, {"Other", "TESTSAT/none"}}), true);
  EXPECT_EQ(QStringList({"P02", "P03", "P04", "P05"}), QStringList(net.GetPointIds()));
  const QStringList rows = report().split("\n");
  // Eleven parts: the title line, nine measure rows (three for P02, two each for P03, P04 and P05)
  // and the empty piece after the last line feed. The check is fatal because rows is indexed next.
  ASSERT_EQ(11, rows.size());
  // Rows rise from P02 here. A's total is 2 and no longer 3, since the statistics follow the
  // removal of P01, and its two remaining points give a hull ratio of 0.
  EXPECT_EQ("P02, Constrained, False, True, 3, 0, 2, {fA}, {sA}, 2, 1, 1, 1, 1, 0, 0, False, True",
            rows[1]);
  EXPECT_EQ("P05, Free, False, False, 2, 0, 0, {fC}, {sC}, 4, 1, 1, 1, 1, 2, 0.33203125, False, "
            "False",
            rows[9]);
}

// An empty group sets no limits, so image D, on which no point is measured, is written with zeros.
// GreaterThan 1 excludes it, and removing it then raises because the network does not know the
// image; the filter does not pass over such images.
TEST_F(NetworkFilters, AnImageWithoutMeasuresHasZeroStatisticsButCannotBeRemoved) {
  ControlNet net;
  build(net);
  ControlNetFilter filter(&net, m_listWithUnused);
  filter.SetOutputFile(m_report);
  filter.CubeNumPointsFilter(group({}), true);
  // Rows run down the list, so the unused image comes first.
  EXPECT_TRUE(report().contains("\n{fD}, {sD}, 0, 0, 0, 0, 0, 0, 0\n{fC}")) << report().toStdString();
  expectFailure([&] { filter.CubeNumPointsFilter(group({{"GreaterThan", "1"}}), false); },
                IException::ProgrammerError,
                "**PROGRAMMER ERROR** Serial Number [" + serial('D') +
                    "] does not exist in the network.");
}

// P01 has its own ground position, printed as the round numbers 10, 20 and 3396190. The other four
// points have none and go through a camera, so the counter reads four for five points.
TEST_F(NetworkFilters, GroundPositionsComeFromTheNetworkElseTheReferenceCamera) {
  ControlNet net;
  build(net);
  ControlNetFilter filter(&net, m_list);
  filter.SetOutputFile(m_report);
  filter.PointLatLonFilter(group({}), true);
  EXPECT_EQ(POINT_TITLES "Latitude, Longitude, Radius\n"
            "P05, Free, False, False, 2, 0, 0, 35.5169958105042, 237.275904710593, 3389403.80454377\n"
            "P04, Free, False, False, 2, 1, 0, 34.2019824714021, 237.840155859365, 3389835.43427772\n"
            "P03, Fixed, True, False, 2, 1, 0, 34.5793114792902, 237.393955156497, 3389712.3215864\n"
            "P02, Constrained, False, True, 3, 0, 2, 33.4420373138285, 237.008585932027, "
            "3390081.45993167\n"
            "P01, Free, False, False, 2, 0, 0, 10, 20, 3396190\n",
            report());
  EXPECT_EQ(QStringList({"P01", "P02", "P03", "P04", "P05"}), QStringList(net.GetPointIds()));
  EXPECT_EQ(4, filter.groundPositionsComputed());

  // Bounds are inclusive; the box keeps the two points inside it.
  filter.PointLatLonFilter(group({{"MinLat", "34"}, {"MaxLat", "35"}, {"MinLon", "237.2"},
                                  {"MaxLon", "237.840155859365"}}),
                           false);
  // Traced against the box: P05 lies too far north (35.5), P02 too far south (33.4) and P01 far
  // outside at 10, 20. P04 sits at the MaxLon bound and stays.
  EXPECT_EQ(QStringList({"P03", "P04"}), QStringList(net.GetPointIds()));
}

TEST_F(NetworkFilters, GroundDistancesAreGreatCirclesBetweenPositions) {
  // A pair appears in both rows with slightly different lengths, because the arc is scaled by the
  // radius of the row's own point. From P05 (radius 3389403.8) to P04 it is 82471.65; from P04
  // (radius 3389835.4) back it is 82482.16, larger by the ratio of the radii.
  const QString expected =
      POINT_TITLES "Point#Distance >>, \n"
      "P05, Free, False, False, 2, 0, 0, P04#82471.6544557435, P03#55763.7229253442, \n"
      "P04, Free, False, False, 2, 1, 0, P05#82482.1569571638, P03#31191.8573207636, "
      "P02#60762.1903597387, \n"
      "P03, Fixed, True, False, 2, 1, 0, P05#55768.7987616491, P04#31190.7244889267, "
      "P02#69886.6485793581, \n"
      "P02, Constrained, False, True, 3, 0, 2, P04#60766.6003253281, P03#69894.2592080386, \n";
  // Positions computed once per point, or anew for every pair: the same report.
  for (bool cached : {true, false}) {
    SCOPED_TRACE(cached ? "cached" : "uncached");
    ControlNet net;
    build(net);
    ControlNetFilter filter(&net, m_list);
    filter.setGroundPositionCaching(cached);
    filter.SetOutputFile(m_report);
    filter.PointDistanceFilter(group({{"MaxDistance", "100000"}, {"Units", "meters"}}), true);
    EXPECT_EQ(expected, report());
    EXPECT_EQ(QStringList({"P02", "P03", "P04", "P05"}), QStringList(net.GetPointIds()));
    // P01 needs no computation, so the cache fills with one for each of P02 to P05. Without it, a
    // point met in several pairs is computed again.
    if (cached) {
      EXPECT_EQ(4, filter.groundPositionsComputed());
    }
    else {
      EXPECT_GT(filter.groundPositionsComputed(), 4);
    }
  }
}

// Distances start from a point's reference measure, and P06 has no measures to choose one from.
// The filter raises instead of passing the point over, even with an empty group and no report
// asked for.
TEST_F(NetworkFilters, PointsWithoutMeasuresHaveNoReferenceForDistances) {
  ControlNet net;
  build(net);
  net.AddPoint(new ControlPoint("P06"));
  ControlNetFilter filter(&net, m_list);
  expectError([&] { filter.PointDistanceFilter(group({}), false); },
              IException::ProgrammerError, "Control point [P06] has no reference measure!");
}

TEST_F(NetworkFilters, GroundImageDistancesMatchWithAndWithoutCachedPositions) {
  QString reports[2];
  int mappings[2];
  for (int cached = 0; cached < 2; cached++) {
    ControlNet net;
    build(net);
    ControlNetFilter filter(&net, m_list);
    filter.setGroundPositionCaching(cached == 1);
    filter.SetOutputFile(m_report);
    filter.CubeDistanceFilter(group({{"MaxDistance", "60000"}, {"Units", "meters"}}), true);
    reports[cached] = report();
    mappings[cached] = filter.groundPositionsComputed();
  }
  EXPECT_EQ(reports[0], reports[1]);
  EXPECT_EQ("FileName, SerialNumber, ImageTotalPoints, ImagePointsIgnored, "
            "ImagePointsEditLocked, ImagePointsFixed, ImagePointsConstrained, ImagePointsFree, "
            "ImageConvexHullRatio,Distance_PointIDs >>, \n"
            "{fC}, {sC}, 4, 1, 1, 1, 1, 2, 0.33203125, 4316.4409144464#P02#P03,"
            "59893.929103775#P03#P04,\n"
            "{fB}, {sB}, 4, 0, 1, 0, 1, 3, 0.562255859375, 55665.358602933#P02#P04,\n",
            reports[1]);
  // Here a position belongs to a measure and not to a point, because the point is mapped through
  // the image being examined. The network has 2 + 3 + 2 + 2 + 2 = 11 measures, so the cache takes
  // 11 computations.
  EXPECT_EQ(11, mappings[1]);
  EXPECT_GT(mappings[0], mappings[1]);
}

// The unit's case matters: meters gives ground distances in the test above, Meters does not.
// PointDistanceFilter treats the same Meters differently: in the table test it measures in pixels
// and reports 10.05 between P03 and P04.
TEST_F(NetworkFilters, ImageDistancesInOtherUnitsHaveNoPairs) {
  ControlNet net;
  build(net);
  ControlNetFilter filter(&net, m_list);
  filter.SetOutputFile(m_report);
  // The first point of a pair has no ground position in units other than the
  // two known ones, so no distance: no pair, and no Null distance written.
  filter.CubeDistanceFilter(group({{"MaxDistance", "60000"}, {"Units", "Meters"}}), true);
  EXPECT_EQ("FileName, SerialNumber, ImageTotalPoints, ImagePointsIgnored, "
            "ImagePointsEditLocked, ImagePointsFixed, ImagePointsConstrained, ImagePointsFree, "
            "ImageConvexHullRatio,Distance_PointIDs >>, \n",
            report());
  EXPECT_EQ(0, net.GetPoint(QString("P02"))->GetNumMeasures());
}
