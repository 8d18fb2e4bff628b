/*
 * Checks the keywords and text tables that a ControlNetStatistics derives from a network,
 * comparing whole outputs as strings so that order, spelling and number format are fixed along
 * with the values. The first test uses an empty network and no images; the others fill theirs
 * through the AnalysisNetwork fixture, which also supplies image lists, serial numbers and an
 * output folder. Some figures are taken when the statistics object is constructed and others when
 * a report is asked for, so the network has to be complete before construction. One test changes
 * it afterwards on purpose, to show which figure belongs to which moment.
 */
#include <gtest/gtest.h>

#include <QString>

#include "AnalysisNetwork.h"
#include "ControlNet.h"
#include "ControlNetStatistics.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "Progress.h"
#include "PvlGroup.h"
#include "QtPrinting.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // Lists the keywords in the group's own order, so a comparison also fixes their sequence. Each
  // keyword needs at least one value, as just the first is read.
  QString text(const PvlGroup &group) {
    QString out;
    for (auto it = group.begin(); it != group.end(); ++it) {
      out += it->name() + " = " + (*it)[0] + "\n";
    }
    return out;
  }

  // Two spellings stand for "no value": residuals and line or sample shifts read Null, the
  // remaining figures NA. Convex hull ratios are absent because the statistics are built without
  // an image list.
  const char *const EmptyNetworkDoubles =
      "AvgResidual = Null\nMinResidual = Null\nMaxResidual = Null\nMinLineResidual = Null\n"
      "MaxLineResidual = Null\nMinSampleResidual = Null\nMaxSampleResidual = Null\n"
      "MinLineShift = Null\nMaxLineShift = Null\nMinSampleShift = Null\nMaxSampleShift = Null\n"
      "AvgPixelShift = NA\nMinPixelShift = NA\nMaxPixelShift = NA\nMinGoodnessOfFit = NA\n"
      "MaxGoodnessOfFit = NA\nMinEccentricity = NA\nMaxEccentricity = NA\n"
      "MinPixelZScore = NA\nMaxPixelZScore = NA\n";
}

TEST(ControlNetStatistics, AnEmptyNetworkWithoutImagesHasZeroCountsAndNullTexts) {
  ControlNet net;
  ControlNetStatistics stats(&net);
  // The old name and the Stale keyword show that the call renames the group and empties it before
  // filling it.
  PvlGroup group("Old");
  group += PvlKeyword("Stale", "1");
  stats.GenerateControlNetStats(group);
  EXPECT_EQ("ControlNetSummary", group.name());
  EXPECT_EQ(QString("TotalPoints = 0\nValidPoints = 0\nIgnoredPoints = 0\nFixedPoints = 0\n"
                    "ConstrainedPoints = 0\nFreePoints = 0\nEditLockPoints = 0\n"
                    "TotalMeasures = 0\nValidMeasures = 0\nIgnoredMeasures = 0\n"
                    "EditLockMeasures = 0\n") + EmptyNetworkDoubles,
            text(group));
  // Image rows need the serial numbers given at construction, so this object can't write them.
  expectError([&] { stats.PrintImageStats("never.csv"); }, IException::UserError,
                       "Serial Number of Images has not been provided to get Image Stats");
}

TEST_F(AnalysisNetwork, TheSummaryOfTheSmallNetwork) {
  ControlNet net;
  build(net);
  Progress progress;
  ControlNetStatistics stats(&net, m_list, &progress);
  // The text is already set here, before any report is asked for: with an image list the
  // constructor gathers the image statistics itself.
  EXPECT_EQ("Generating Image Stats.....", progress.Text());
  PvlGroup group;
  stats.GenerateControlNetStats(group);
  // The type counts include the ignored point: 1 fixed + 1 constrained + 3 free = 5, while 4 valid
  // + 1 ignored = 5 as well. The average ratio is taken over the three images: (0.3125 +
  // 0.562255859375 + 0.33203125) / 3 = 0.40226236979167.
  EXPECT_EQ("TotalImages = 3\nImagesInControlNet = 3\nTotalPoints = 5\nValidPoints = 4\n"
            "IgnoredPoints = 1\nFixedPoints = 1\nConstrainedPoints = 1\nFreePoints = 3\n"
            "EditLockPoints = 1\nTotalMeasures = 11\nValidMeasures = 9\nIgnoredMeasures = 2\n"
            "EditLockMeasures = 2\n"
            "AvgResidual = 3.0\nMinResidual = 1.0\nMaxResidual = 5.0\n"
            // The magnitudes of a point's signed extremes: line residuals -4 and 0.8.
            "MinLineResidual = 4.0\nMaxLineResidual = 0.8\n"
            "MinSampleResidual = 0.6\nMaxSampleResidual = 3.0\n"
            "MinLineShift = 2.0\nMaxLineShift = 0.0\nMinSampleShift = 0.0\nMaxSampleShift = 1.0\n"
            "AvgPixelShift = 1.5\nMinPixelShift = 1.0\nMaxPixelShift = 2.0\n"
            "MinGoodnessOfFit = 0.8\nMaxGoodnessOfFit = 0.95\n"
            "MinEccentricity = NA\nMaxEccentricity = NA\n"
            "MinPixelZScore = 2.5\nMaxPixelZScore = 4.0\n"
            "MinConvexHullRatio = 0.3125\nMaxConvexHullRatio = 0.562255859375\n"
            "AvgConvexHullRatio = 0.40226236979167\n",
            text(group));

  // A second pass adds again to the image count and to the ratios.
  stats.GenerateImageStats();
  stats.GenerateControlNetStats(group);
  // Three images counted twice give 6. The minimum stays, since the repeated ratios bring no
  // smaller value.
  EXPECT_EQ("6", group["ImagesInControlNet"][0]);
  EXPECT_EQ("0.3125", group["MinConvexHullRatio"][0]);

  // Counts taken at the call and at construction part once the network changes.
  net.DeletePoint(QString("P05"));
  net.DeletePoint(QString("P04"));
  stats.GenerateControlNetStats(group);
  EXPECT_EQ("3", group["TotalPoints"][0]);
  // The valid count still dates from construction, while the total is read now. The ignored count
  // is their difference, 3 - 4 = -1, although the ignored P03 is still in the network.
  EXPECT_EQ("4", group["ValidPoints"][0]);
  EXPECT_EQ("-1", group["IgnoredPoints"][0]);
}

TEST_F(AnalysisNetwork, TheImageAndPointFiles) {
  ControlNet net;
  build(net);
  // Ratios are written with six significant digits.
  net.GetPoint(QString("P01"))->GetMeasure(0)->SetCoordinate(10.0123456789, 10);
  // The fourth image of this list has no measure in the network. It still gets a row of zeros, but
  // numImagesInNet leaves it out.
  ControlNetStatistics stats(&net, m_listWithUnused);
  const QString images = m_folder.path() + "/images.csv";
  stats.PrintImageStats(images);
  QString expected =
      "Filename, SerialNumber, TotalPoints, PointsIgnored, PointsEditLocked, Fixed, "
      "Constrained, Free, ConvexHullRatio\n";
  // Fixed, constrained and free add up to each row's total, as in 0 + 1 + 3 = 4. Moving one
  // coordinate lowers the first ratio from 0.3125 to 0.312404.
  const char *rows[] = {"3, 1, 1, 1, 1, 1, 0.312404", "4, 0, 1, 0, 1, 3, 0.562256",
                        "4, 1, 1, 1, 1, 2, 0.332031", "0, 0, 0, 0, 0, 0, 0"};
  for (int i = 0; i < 4; i++) {
    expected += m_files[i] + ", " + m_serials[i] + ", " + rows[i] + "\n";
  }
  EXPECT_EQ(expected, read(images));
  EXPECT_EQ(3, stats.numImagesInNet());
  EXPECT_EQ(std::vector<double>(11, 0.0), stats.GetImageStatsBySerialNum(m_serials[3]));

  const QString points = m_folder.path() + "/points.csv";
  stats.GeneratePointStats(points);
  // The heading's leading space and closing comma are part of the format. P03 is ignored, yet its
  // one valid measure still counts as valid.
  EXPECT_EQ(" PointId, PointType, PointIgnore, PointEditLock, TotalMeasures, MeasuresValid, "
            "MeasuresIgnore, MeasuresEditLock,\n"
            "P01, Free, False, False, 2, 2, 0, 0\n"
            "P02, Constrained, False, True, 3, 3, 0, 2\n"
            "P03, Fixed, True, False, 2, 1, 1, 0\n"
            "P04, Free, False, False, 2, 1, 1, 0\n"
            "P05, Free, False, False, 2, 2, 0, 0\n",
            read(points));

  expectError([&] { stats.GeneratePointStats(m_folder.path() + "/no/such/folder.csv"); },
                       IException::IoError,
                       "Cannot open file [" + m_folder.path() + "/no/such/folder.csv]");
}
