#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <ostream>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>

#include "BundleAdjust.h"
#include "BundleNetwork.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "CurrentFolder.h"
#include "FailureText.h"
#include "FixedFormat.h"
#include "SerialNumberList.h"
#include "SmallFileSystem.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

// The report files of whole solves, compared with golden text: every
// blank, underline and misspelling of the formats. Only the run time, the
// elapsed times and the generator's folder are masked. Setting
// TAVI_WRITE_BUNDLE_GOLDEN writes the golden files instead (for a change
// of the formats that is meant, to be read before it is committed).

namespace {
  QString masked(QString text, const QString &folder) {
    text.replace(folder, "<folder>");
    text.replace(QRegularExpression("Run Time: [^\n]*"), "Run Time: <masked>");
    text.replace(QRegularExpression("Elapsed Time: +[-0-9.]+ \\(seconds\\)"),
                 "Elapsed Time: <masked> (seconds)");
    return text;
  }

  QString readAll(const QString &path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromLatin1(file.readAll());
  }

  void compareWithGolden(const QString &produced, const QString &goldenName) {
    const QString golden = TAVI_SOURCE_DIR "/tests/data/bundle/" + goldenName;
    if (qEnvironmentVariableIsSet("TAVI_WRITE_BUNDLE_GOLDEN")) {
      QFile file(golden);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write(produced.toLatin1());
      return;
    }
    const QString expected = readAll(golden);
    ASSERT_FALSE(expected.isEmpty()) << goldenName.toStdString();
    if (expected == produced) return;
    // Point at the first differing line rather than printing whole files.
    const QStringList a = expected.split('\n'), b = produced.split('\n');
    for (int i = 0; i < std::max(a.size(), b.size()); i++) {
      const QString x = i < a.size() ? a[i] : "<end>", y = i < b.size() ? b[i] : "<end>";
      if (x != y) {
        ADD_FAILURE() << goldenName.toStdString() << " line " << i + 1 << "\nexpected: ["
                      << x.toStdString() << "]\nproduced: [" << y.toStdString() << "]";
        return;
      }
    }
  }

  //! Runs the solve with what it prints to standard output swallowed.
  void quietly(const std::function<void()> &solve) {
    ::testing::internal::CaptureStdout();
    try {
      solve();
    }
    catch (...) {
      ::testing::internal::GetCapturedStdout();
      throw;
    }
    ::testing::internal::GetCapturedStdout();
  }

  struct Variant {
    const char *name;
    const char *method;
    bool errorPropagation;
    const char *prefix;
  };

  void PrintTo(const Variant &variant, std::ostream *os) { *os << variant.name; }

  class Reports : public ::testing::TestWithParam<Variant> {};
}

TEST_P(Reports, MatchTheGoldenText) {
  const Variant variant = GetParam();
  TemporaryFolder networkFolder;
  TemporaryFolder reports;
  // The Cholesky paths reject the blunder; the least-squares path does not
  // reject, so it gets the network without one.
  const bool leastSquares = QString(variant.method) == "SVD";
  BundleNetworkConfiguration config =
      BundleNetwork::configuration(leastSquares ? "Noisy" : "Blunder");
  config.pointSpacing = 0.4;
  BundleNetwork net(networkFolder.path(), config);
  ControlNet &cnet = net.network();
  cnet.SetNetworkId("ReportNet");
  cnet.SetDescription("Two by two framing images");
  // An ignored point is listed nowhere.
  cnet.GetPoint(1)->SetIgnored(true);

  BundleAdjust bundle(cnet, net.images(), net.held(), false);
  bundle.SetSolutionMethod(variant.method);
  if (QString(variant.method) == "SPARSE") bundle.SetDecompositionMethod(BundleAdjust::CHOLMOD);
  bundle.SetSolveRadii(true);
  bundle.SetGlobalLatitudeAprioriSigma(-1.0);
  bundle.SetGlobalLongitudeAprioriSigma(-1.0);
  bundle.SetGlobalRadiusAprioriSigma(-1000.0);
  bundle.SetSolveCmatrix(BundleAdjust::CmatrixAngles);
  bundle.SetSolveTwist(true);
  bundle.SetCameraPointingSigma(0, 2.0);
  bundle.SetOutlierRejection(QString(variant.method) != "SVD");
  bundle.SetErrorPropagation(variant.errorPropagation);
  bundle.SetConvergenceThreshold(1e-8);
  bundle.SetOutputFilePrefix(variant.prefix);
  {
    CurrentFolder here(reports.path());
    quietly([&] {
      if (QString(variant.method) == "SVD") {
        bundle.Solve();
      }
      else {
        bundle.SolveCholesky();
      }
    });
  }
  ASSERT_TRUE(bundle.Converged());
  const QString prefix = QString(variant.prefix).isEmpty() ? "" : QString(variant.prefix) + "_";
  for (const char *file :
       {"bundleout.txt", "bundleout_images.csv", "bundleout_points.csv", "residuals.csv"}) {
    const QString produced = masked(readAll(reports.filePath(prefix + file)), networkFolder.path());
    compareWithGolden(produced, QString(variant.name) + "_" + file);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Variants, Reports,
    ::testing::Values(Variant{"dense", "SPECIALK", false, ""},
                      Variant{"dense_sigmas", "SPECIALK", true, "run1"},
                      Variant{"sparse_sigmas", "SPARSE", true, ""},
                      Variant{"svd", "SVD", false, ""},
                      // The dense least-squares methods keep no covariance:
                      // asked for sigmas, they report none, as "N/A".
                      Variant{"svd_sigmas", "SVD", true, ""}),
    [](const ::testing::TestParamInfo<Variant> &info) { return std::string(info.param.name); });

// On a full disk a report that cannot be written whole fails the solve with
// the file's name, the report of the run before kept, instead of a file cut
// short and "Bundle complete".
TEST(ReportFiles, AReportThatCannotBeWrittenFailsAndKeepsTheOldOne) {
  SmallFileSystem disk(256);
  if (!disk.mounted()) GTEST_SKIP() << disk.whyNot();
  TemporaryFolder networkFolder;
  BundleNetworkConfiguration config = BundleNetwork::configuration("Noisy");
  config.pointSpacing = 0.4;
  BundleNetwork net(networkFolder.path(), config);
  BundleAdjust bundle(net.network(), net.images(), net.held(), false);
  bundle.SetSolveCmatrix(BundleAdjust::CmatrixAngles);
  bundle.SetCameraPointingSigma(0, 2.0);
  bundle.SetConvergenceThreshold(1e-8);
  bundle.SetOutputFilePrefix(disk.filePath("run"));
  const QByteArray old = "the report of the run before\n";
  for (const char *file :
       {"bundleout.txt", "bundleout_images.csv", "bundleout_points.csv", "residuals.csv"}) {
    QFile earlier(disk.filePath(QString("run_") + file));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write(old);
  }
  disk.fill("ballast", 2048);

  ::testing::internal::CaptureStdout();
  const QString failure = failureOf([&] { bundle.SolveCholesky(); });
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(failure.startsWith("**I/O ERROR** Unable to write [" +
                                 disk.filePath("run_bundleout.txt") + "]."))
      << failure.toStdString();
  // Named as the report, not as the new file it was written into, which is gone.
  EXPECT_FALSE(failure.contains(".new-")) << failure.toStdString();
  EXPECT_EQ(std::string::npos, printed.find("Bundle complete"));

  // Each report on its own.
  const struct {
    const char *file;
    bool standard, csv, residuals;
  } cases[] = {{"bundleout.txt", true, false, false},
               {"bundleout_points.csv", false, true, false},
               {"residuals.csv", false, false, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    bundle.SetStandardOutput(c.standard);
    bundle.SetCsvOutput(c.csv);
    bundle.SetResidualOutput(c.residuals);
    const QString report = disk.filePath(QString("run_") + c.file);
    const QString refused = failureOf([&] { bundle.Output(); });
    EXPECT_TRUE(refused.startsWith("**I/O ERROR** Unable to write [" + report + "]."))
        << refused.toStdString();
    EXPECT_EQ(old, contentsOf(report));
  }
  EXPECT_EQ(5, int(QDir(disk.path()).entryList(QDir::Files).size()));
}

// Point ids and image file names are written whole as UTF-8 into every
// report, whatever letters they hold.
TEST(ReportFiles, PointIdsAndFileNamesOutsideAsciiAreWrittenAsUtf8) {
  TemporaryFolder top;
  const QString folder = top.filePath(QString::fromUtf8("Jérôme Ωmega 地図 smile🙂"));
  ASSERT_TRUE(QDir().mkpath(folder));
  BundleNetworkConfiguration config = BundleNetwork::configuration("NoiseFree");
  config.rows = 1;
  config.columns = 2;
  BundleNetwork net(folder, config);
  ControlNet &cnet = net.network();
  const QStringList ids = {QString::fromUtf8("Jérôme café"), QString::fromUtf8("Ωmega λόγος"),
                           QString::fromUtf8("地図 点"), QString::fromUtf8("smile🙂")};
  ASSERT_LE(ids.size(), cnet.GetNumPoints());
  for (int i = 0; i < ids.size(); i++) cnet.GetPoint(i)->SetId(ids[i]);
  cnet.SetNetworkId(QString::fromUtf8("Réseau Ωmega"));
  cnet.SetDescription(QString::fromUtf8("地図 smile🙂"));

  TemporaryFolder reports;
  quietly([&] {
    BundleAdjust bundle(cnet, net.images(), net.held(), false);
    bundle.SetSolveCmatrix(BundleAdjust::CmatrixAngles);
    bundle.SetCameraPointingSigma(0, 2.0);
    bundle.SetConvergenceThreshold(1e-8);
    bundle.SetOutputFilePrefix(reports.filePath("run"));
    bundle.SetCsvOutput(true);
    bundle.SetResidualOutput(true);
    bundle.SolveCholesky();
  });

  const struct {
    const char *file;
    bool ids, files;
  } cases[] = {{"bundleout.txt", true, true},
               {"bundleout_images.csv", false, true},
               {"bundleout_points.csv", true, false},
               {"residuals.csv", true, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    const QByteArray bytes = contentsOf(reports.filePath(QString("run_") + c.file));
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_EQ(bytes, QString::fromUtf8(bytes).toUtf8()) << "not UTF-8";
    const QString text = QString::fromUtf8(bytes);
    if (c.ids) {
      for (const QString &id : ids) EXPECT_TRUE(text.contains(id)) << id.toStdString();
    }
    if (c.files) {
      EXPECT_TRUE(text.contains(folder + "/framer00.cub"));
      EXPECT_TRUE(text.contains(folder + "/framer01.cub"));
    }
  }
  const QString standard = QString::fromUtf8(contentsOf(reports.filePath("run_bundleout.txt")));
  EXPECT_TRUE(standard.contains(QString::fromUtf8("Network Id: Réseau Ωmega\n")));
  EXPECT_TRUE(standard.contains(QString::fromUtf8("Network Description: 地図 smile🙂\n")));
}

// With pointing not solved the rows carry the images' centre angles, and
// the first header names their columns too, so every line has as many
// columns as the second header.
TEST(ImageReport, TheHeaderOfUnsolvedPointingHasTheColumnsOfItsRows) {
  TemporaryFolder networkFolder;
  TemporaryFolder reports;
  BundleNetworkConfiguration config = BundleNetwork::configuration("NoiseFree");
  config.rows = 1;
  config.columns = 2;
  BundleNetwork net(networkFolder.path(), config);
  for (const bool twist : {true, false}) {
    ::testing::internal::CaptureStdout();
    BundleAdjust bundle(net.network(), net.images(), net.held(), false);
    ::testing::internal::GetCapturedStdout();
    bundle.SetSolveCmatrix(BundleAdjust::CmatrixNone);
    bundle.SetSolveSpacecraftPosition(BundleAdjust::PositionOnly);
    bundle.SetSolveTwist(twist);
    bundle.ComputeNumberPartials();
    bundle.ComputeBundleStatistics();
    {
      CurrentFolder here(reports.path());
      ASSERT_TRUE(bundle.OutputImagesCSV());
    }
    const QStringList lines = readAll(reports.filePath("bundleout_images.csv")).split('\n');
    ASSERT_EQ(5, lines.size());
    EXPECT_EQ(4 + 5 * 6, lines[0].count(','));
    EXPECT_EQ(lines[0].count(','), lines[1].count(','));
    EXPECT_TRUE(lines[0].endsWith("RA,RA,RA,RA,RA,DEC,DEC,DEC,DEC,DEC,TWIST,TWIST,TWIST,TWIST,TWIST,"));
    // The rows have no comma after their last value.
    EXPECT_EQ(lines[1].count(',') - 1, lines[2].count(','));
    EXPECT_EQ(lines[1].count(',') - 1, lines[3].count(','));
    EXPECT_TRUE(lines[2].endsWith(",0.0,N/A")) << lines[2].toStdString();
  }
}

// The reports' field writer against printf itself, over every width and
// precision the reports use and values of every magnitude and sign, with
// exact decimal ties, the Null value and values that are not finite.
TEST(FixedFormat, WritesWhatPrintfWrites) {
  std::vector<double> values = {0.0, -0.0, 0.125, -0.125, 0.375, 2.5, 0.005, 1e-9, 5e-9,
                                -5e-9, 0.000000015, std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
                                4.9e-324, 123456789.123456789, std::nan(""), -std::nan(""),
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity()};
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> exponent(-20, 20);
  for (int i = 0; i < 20000; i++) values.push_back(mantissa(random) * std::pow(10.0, exponent(random)));
  // Halves at the last printed digit: exact ties in binary.
  for (int k = 0; k < 2000; k++) values.push_back((k + 0.5) / 256.0);
  for (const int precision : {2, 8}) {
    for (const int width : {6, 16, 17, 18, 20, 21}) {
      for (const double value : values) {
        char expected[512];
        std::snprintf(expected, sizeof(expected), "%*.*lf", width, precision, value);
        std::string produced;
        appendFixed(produced, value, width, precision);
        ASSERT_EQ(std::string(expected), produced) << value << " " << width << "." << precision;
      }
    }
  }
  std::string text;
  appendRight(text, "N/A", 18);
  EXPECT_EQ("               N/A", text);
}
