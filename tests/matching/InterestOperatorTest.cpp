#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <geos/geom/MultiPolygon.h>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>

#include <QDir>
#include <QFile>

#include "AutoRegPlugins.h"
#include "Camera.h"
#include "CameraFactory.h"
#include "CameraObservationCube.h"
#include "CameraPlugins.h"
#include "ChipCubes.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlNetValidMeasure.h"
#include "ControlPoint.h"
#include "Cube.h"
#include "ErrorExpectations.h"
#include "FramerCube.h"
#include "IException.h"
#include "IString.h"
#include "ImageOverlapSet.h"
#include "ImagePolygon.h"
#include "PolygonTools.h"
#include "PvlObject.h"
#include "InterestOperator.h"
#include "InterestOperatorFactory.h"
#include "LineManager.h"
#include "NetworkParts.h"
#include "PreferenceSetting.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"
#include "TemporaryFolder.h"
#include "TestEnvironment.h"
#include "UniversalGroundMap.h"
#include "iTime.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  const FramerFrame Frame{64, 64, 16, 1, 1};

  QByteArray interestRegistry() {
    return "Group = Variance\n  Library = tavi_test_interest\n"
           "  Routine = VarianceOperatorPlugin\nEnd_Group\n\n"
           "Group = Mean\n  Library = tavi_test_interest\n"
           "  Routine = MeanOperatorPlugin\nEnd_Group\n\n";
  }

  void installInterestPlugins() {
    const QString lib = TestEnvironment::instance().taviRoot() + "/lib";
    placeLibrary(TAVI_TEST_INTEREST_LIBRARY, lib, "tavi_test_interest");
    QFile registry(lib + "/InterestOperator.plugin");
    ASSERT_TRUE(registry.open(QIODevice::WriteOnly | QIODevice::Truncate));
    registry.write(interestRegistry());
  }

  struct Window {
    int samples = 3, lines = 3, deltaSamp = 0, deltaLine = 0;
    QString minimum = "0";
  };

  Pvl operatorDefinition(const QString &name, const Window &w, const PvlGroup *valid = nullptr) {
    PvlGroup op("Operator");
    op += PvlKeyword("Name", name);
    op += PvlKeyword("Samples", QString::number(w.samples));
    op += PvlKeyword("Lines", QString::number(w.lines));
    op += PvlKeyword("DeltaLine", QString::number(w.deltaLine));
    op += PvlKeyword("DeltaSamp", QString::number(w.deltaSamp));
    op += PvlKeyword("MinimumInterest", w.minimum);
    PvlObject object("InterestOperator");
    object.addGroup(op);
    Pvl pvl;
    pvl.addObject(object);
    if (valid) pvl.addGroup(*valid);
    return pvl;
  }

  std::unique_ptr<InterestOperator> create(const QString &name, const Window &w,
                                           const PvlGroup *valid = nullptr) {
    Pvl definition = operatorDefinition(name, w, valid);
    return std::unique_ptr<InterestOperator>(InterestOperatorFactory::Create(definition));
  }

  /**
   * Three Real FRAMER images a second apart (A, B, C), 64 x 64, and their
   * serial-number list; their DNs are set per test.
   */
  class InterestImages : public ::testing::Test {
    protected:
      void SetUp() override {
        installCameraPlugins();
        installInterestPlugins();
        setPreference("DataDirectory", "TestSat", TAVI_SOURCE_DIR "/data/testsat");
        for (int i = 0; i < 3; i++) {
          QString serial;
          m_files << m_framer.timedStoredCube(QString("image%1.cub").arg(i), Frame, i, &serial);
          m_serials << serial;
        }
        m_list = m_folder.writeFile("images.lis", m_files.join("\n").toUtf8());
      }

      //! The search around a cube position of the first image.
      bool searchAt(InterestOperator &op, int sample, int line) {
        Cube cube;
        cube.open(m_files[0], "r");
        UniversalGroundMap groundMap(cube);
        return op.Operate(cube, groundMap, sample, line);
      }

      TemporaryFolder m_folder;
      FramerCube m_framer{m_folder.path()};
      QStringList m_files;
      QStringList m_serials;
      QString m_list;
  };
}

TEST_F(InterestImages, DefinitionIsParsedIntoTheInterestOptions) {
  Window w;
  w.samples = 5;
  w.lines = 7;
  w.deltaSamp = 2;
  w.deltaLine = 3;
  w.minimum = "0.1";
  auto op = create("Variance", w);
  PvlGroup options = op->Operator();
  EXPECT_EQ("InterestOptions", options.name());
  ASSERT_EQ(6, options.keywords());
  const char *expected[][2] = {{"Name", "Variance"}, {"Samples", "5"},  {"Lines", "7"},
                               {"DeltaLine", "3"},   {"DeltaSamp", "2"}, {"MinimumInterest", "0.1"}};
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(expected[i][0], options[i].name());
    EXPECT_EQ(expected[i][1], options[i][0]);
  }
  EXPECT_EQ(0, op->Padding());
  // Results are records of a point's measures: there are none yet.
  expectError([&] { op->InitInterestResults(0); }, IException::ProgrammerError,
              "Index [0] is outside the [0] interest results");
  EXPECT_TRUE(op->CompareInterests(2, 2));
  EXPECT_FALSE(op->CompareInterests(std::nan(""), 2));
  EXPECT_FALSE(op->CompareInterests(1, 2));
}

TEST_F(InterestImages, ImproperOrOversizedDefinitionsAreRefusedBeforeAnySearch) {
  struct Case {
    const char *keyword;
    const char *value;
  };
  const Case cases[] = {{"Samples", "0"},          {"Lines", "-1"},
                        {"DeltaSamp", "-1"},       {"DeltaLine", "-2"},
                        {"Samples", "65536"},      {"DeltaSamp", "32767"},
                        {"Samples", "3000000000"}, {"MinimumInterest", "many"},
                        {"Samples", "8193"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.keyword) + " = " + c.value);
    Pvl definition = operatorDefinition("Variance", Window());
    PvlGroup &op = definition.findGroup("Operator", Pvl::Traverse);
    op[c.keyword].setValue(c.value);
    if (QString(c.value) == "8193") op["Lines"].setValue("8193");
    try {
      std::unique_ptr<InterestOperator> made(InterestOperatorFactory::Create(definition));
      ADD_FAILURE() << "accepted";
    }
    catch (IException &e) {
      EXPECT_EQ(IException::UserError, e.errorType());
      EXPECT_EQ("**USER ERROR** Improper format for InterestOperator PVL [].",
                e.toString(false));
    }
  }
  // Missing keywords too; the factory itself needs the group and its Name.
  Pvl definition = operatorDefinition("Variance", Window());
  definition.findGroup("Operator", Pvl::Traverse).deleteKeyword("DeltaLine");
  EXPECT_THROW(InterestOperatorFactory::Create(definition), IException);
}

TEST_F(InterestImages, RegistryInTheCurrentFolderIsReadOnlyWhenAllowed) {
  // A registry in the current folder naming a routine the installation lacks.
  const QString here = QDir::currentPath();
  TemporaryFolder work;
  QDir::setCurrent(work.path());
  work.writeFile("InterestOperator.plugin",
                 "Group = Local\n  Library = tavi_test_interest\n"
                 "  Routine = VarianceOperatorPlugin\nEnd_Group\n");
  const QString libName = "libtavi_test_interest.so";
  QFile::copy(TAVI_TEST_INTEREST_LIBRARY, work.path() + "/" + libName);

  allowCurrentFolder(false);
  EXPECT_THROW(create("Local", Window()), IException);
  allowCurrentFolder(true);
  EXPECT_NO_THROW(create("Local", Window()));
  allowCurrentFolder(false);
  QDir::setCurrent(here);
  EXPECT_THROW(create("NoSuchOperator", Window()), IException);
}

TEST_F(InterestImages, CubeSearchPicksTheNearestOfEqualWindowsAndTheLaterAtEqualDistance) {
  // Two bright pixels on a dark line; each 3 x 3 window holding one has a
  // variance of exactly 8.
  fillCube(m_files[0], [](int s, int l) { return (l == 30 && (s == 17 || s == 23)) ? 9.0 : 0.0; });
  Window w;
  w.deltaSamp = 3;
  w.minimum = "8";
  auto op = create("Variance", w);
  ASSERT_TRUE(searchAt(*op, 20, 30));
  EXPECT_EQ(8.0, op->InterestAmount());
  // Centres 18 and 22 lie 2 samples from the start; 22 comes later.
  EXPECT_EQ(22.0, op->BestSample());
  EXPECT_EQ(30.0, op->BestLine());
  ASSERT_TRUE(searchAt(*op, 19, 30));
  EXPECT_EQ(18.0, op->BestSample());

  // Exactly the minimum succeeds; above it fails and reports the best seen.
  w.minimum = "8.000001";
  auto strict = create("Variance", w);
  EXPECT_FALSE(searchAt(*strict, 20, 30));
  EXPECT_EQ(8.0, strict->InterestAmount());

  // With no delta the start alone is rated.
  Window atStart;
  atStart.minimum = "1";
  auto single = create("Variance", atStart);
  EXPECT_FALSE(searchAt(*single, 20, 30));
  EXPECT_EQ(0.0, single->InterestAmount());
  EXPECT_TRUE(searchAt(*single, 18, 31));
  EXPECT_EQ(18.0, single->BestSample());
  EXPECT_EQ(31.0, single->BestLine());
}

TEST_F(InterestImages, SmallerIsBetterButTheMinimumStaysALowerBound) {
  // One dark pixel: the padded 3 x 3 windows holding it have a mean of 8.
  fillCube(m_files[0], [](int s, int l) { return (s == 20 && l == 30) ? 0.0 : 9.0; });
  Window w;
  w.samples = 1;
  w.lines = 1;
  w.deltaSamp = 2;
  w.deltaLine = 2;
  w.minimum = "8";
  auto op = create("Mean", w);
  EXPECT_EQ(2, op->Padding());
  // The padding widens the search chip on the far side only: from the start
  // the candidates reach 3 samples and lines back and 1 forward.
  ASSERT_TRUE(searchAt(*op, 19, 29));
  EXPECT_EQ(8.0, op->InterestAmount());
  EXPECT_EQ(19.0, op->BestSample());
  EXPECT_EQ(29.0, op->BestLine());
  // From (23, 33) the dark pixel lies at the first candidate, whose window
  // reaches past the chip: 4 values, a mean of 6.75, below the minimum.
  EXPECT_FALSE(searchAt(*op, 23, 33));
  EXPECT_EQ(6.75, op->InterestAmount());
  w.minimum = "6";
  auto lower = create("Mean", w);
  ASSERT_TRUE(searchAt(*lower, 23, 33));
  EXPECT_EQ(20.0, lower->BestSample());
  EXPECT_EQ(30.0, lower->BestLine());

  w.minimum = "8.5";
  auto bounded = create("Mean", w);
  EXPECT_FALSE(searchAt(*bounded, 19, 29));
  EXPECT_EQ(8.0, bounded->InterestAmount());
}

TEST_F(InterestImages, MeasureSearchRoundsItsStartAndRecordsFailures) {
  for (const QString &file : m_files) {
    fillCube(file, [](int s, int l) { return (s == 12 && l == 20) ? 9.0 : 0.0; });
  }
  Window w;
  w.minimum = "1";
  auto op = create("Variance", w);
  op->ReadSerialNumbers(m_list);

  ControlPoint point("P");
  point.Add(newMeasure(m_serials[0], 10.5, 20));
  point.Add(newMeasure(m_serials[1], 10.49, 20.2));
  point.Add(newMeasure(m_serials[2], Null, Null));

  // 10.5 starts at 11, whose window holds the bright pixel; 10.49 at 10.
  EXPECT_EQ(0, op->InterestByPoint(point));
  const auto &results = op->Results();
  ASSERT_EQ(3u, results.size());
  EXPECT_TRUE(results[0].valid);
  EXPECT_EQ(8.0, results[0].interest);
  EXPECT_EQ(11.0, results[0].bestSample);
  EXPECT_EQ(20.0, results[0].bestLine);
  EXPECT_EQ(10.5, results[0].originalSample);
  EXPECT_EQ(0, results[0].deltaSample);
  EXPECT_EQ(0.0, results[0].emissionAngle);  // not measured by the standard options
  // Below the minimum: the best value seen and the camera's view of the start.
  EXPECT_FALSE(results[1].valid);
  EXPECT_EQ(0.0, results[1].interest);
  EXPECT_EQ(Null, results[1].bestSample);
  EXPECT_EQ(10.0, results[1].originalSample);
  EXPECT_EQ(20.0, results[1].originalLine);
  EXPECT_GT(results[1].emissionAngle, 0.0);
  // No position: the search fails as a result.
  EXPECT_FALSE(results[2].valid);
  EXPECT_EQ(Null, results[2].interest);
  EXPECT_EQ(Null, results[2].bestSample);
  EXPECT_EQ(m_serials[2], results[2].serialNumber);

  // Every candidate invalid: the record takes the camera's view of the start.
  PvlGroup valid("ValidMeasure");
  valid += PvlKeyword("MinDN", "100");
  auto refused = create("Mean", w, &valid);
  refused->ReadSerialNumbers(m_list);
  ControlPoint single("Q");
  single.Add(newMeasure(m_serials[0], 32.2, 32.7));
  ControlMeasure *ignored = newMeasure(m_serials[1], 5, 5);
  ignored->SetIgnored(true);
  single.Add(ignored);
  EXPECT_EQ(-1, refused->InterestByPoint(single));
  EXPECT_EQ("", refused->Results()[1].serialNumber);
  EXPECT_EQ(135.0, refused->Results()[1].emissionAngle);
  EXPECT_EQ(ValidMinimum, refused->Results()[1].dnValue);
  const InterestResults &record = refused->Results()[0];
  EXPECT_FALSE(record.valid);
  EXPECT_EQ(Null, record.interest);
  EXPECT_EQ(Null, record.bestSample);
  EXPECT_EQ(32.0, record.originalSample);
  EXPECT_EQ(33.0, record.originalLine);
  EXPECT_EQ(0.0, record.dnValue);
  EXPECT_GT(record.emissionAngle, 0.0);
  EXPECT_LT(record.emissionAngle, 90.0);
  EXPECT_GT(record.resolution, 0.0);
}

// A definition whose options read only the measure is validated once per
// search; PixelsFromEdge = 0 passes every position but makes each candidate
// validate on its own. Both must give the same records, bit for bit, over
// window sizes, deltas, starts at the edges and special pixels.
TEST_F(InterestImages, OneValidationForTheSearchGivesWhatEachCandidatesOwnGives) {
  fillCube(m_files[0], [](int s, int l) {
    if ((s * 5 + l * 3) % 29 == 0) return Null;
    if ((s * 7 + l) % 31 == 0) return Lrs;
    return double((s * 7 + l * 11) % 13 * (s * l % 5)) + 0.125 * (s % 3);
  });
  struct Case {
    Window window;
    double sample, line, residual;
  };
  const Case cases[] = {
      {Window{3, 3, 0, 0, "0"}, 30, 30, 0.5},      {Window{5, 5, 2, 2, "0"}, 30.4, 29.6, 0.5},
      {Window{4, 6, 1, 3, "0"}, 2, 2, 0.5},        {Window{15, 15, 5, 5, "0"}, 64, 64, 0.5},
      {Window{1, 1, 7, 2, "0"}, 1, 40, 0.5},       {Window{7, 3, 3, 1, "30"}, 33, 12, 0.5},
      {Window{5, 5, 2, 2, "0"}, 30, 30, 1.5},      {Window{3, 3, 1, 1, "0"}, -3, 70, 0.5},
  };
  PvlGroup onceValid("ValidMeasure");
  onceValid += PvlKeyword("SampleResidual", "1");
  PvlGroup eachValid = onceValid;
  eachValid += PvlKeyword("PixelsFromEdge", "0");
  for (const char *name : {"Variance", "Mean"}) {
    for (const Case &c : cases) {
      auto once = create(name, c.window, &onceValid);
      auto each = create(name, c.window, &eachValid);
      ASSERT_FALSE(once->EdgeValidation());
      ASSERT_TRUE(each->EdgeValidation());
      ControlPoint point("P");
      ControlMeasure *m = newMeasure(m_serials[0], c.sample, c.line);
      m->SetResidual(c.residual, 0.0);
      point.Add(m);
      once->ReadSerialNumbers(m_list);
      each->ReadSerialNumbers(m_list);
      const std::string what = std::string(name) + " at " + std::to_string(c.sample) + ", " +
                               std::to_string(c.line) + ", residual " +
                               std::to_string(c.residual);
      EXPECT_EQ(once->InterestByPoint(point), each->InterestByPoint(point)) << what;
      const InterestResults &a = once->Results()[0];
      const InterestResults &b = each->Results()[0];
      for (const auto &field : {std::make_pair(a.interest, b.interest),
                                std::make_pair(a.bestSample, b.bestSample),
                                std::make_pair(a.bestLine, b.bestLine),
                                std::make_pair(a.originalSample, b.originalSample),
                                std::make_pair(a.emissionAngle, b.emissionAngle),
                                std::make_pair(a.incidenceAngle, b.incidenceAngle),
                                std::make_pair(a.resolution, b.resolution),
                                std::make_pair(a.dnValue, b.dnValue)}) {
        EXPECT_EQ(0, std::memcmp(&field.first, &field.second, sizeof(double))) << what;
      }
      EXPECT_EQ(a.valid, b.valid) << what;
      EXPECT_EQ(a.deltaSample, b.deltaSample) << what;
      EXPECT_EQ(a.deltaLine, b.deltaLine) << what;
      if (c.residual > 1) {
        EXPECT_EQ(Null, a.interest) << what;
      }
    }
  }
}

namespace {
  //! The log as PVL text; dates go into measures, never into the log.
  QString logText(InterestOperator &op) {
    std::ostringstream out;
    out << op.GetLogPvl();
    return QString::fromStdString(out.str());
  }

  QString golden(const QString &name) {
    QFile file(TAVI_TEST_DATA_DIR "/matching/" + name);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(file.readAll());
  }
}

TEST_F(InterestImages, ReferenceChoiceOverANetworkMatchesItsLog) {
  // Texture on the left, flat from sample 44 on, in every image.
  for (const QString &file : m_files) {
    fillCube(file, [](int s, int l) { return s < 44 ? double((s * 7 + l * 11) % 13 * (s * l % 5)) : 50.0; });
  }
  PvlGroup valid("ValidMeasure");
  valid += PvlKeyword("PixelsFromEdge", "3");
  Window w;
  w.samples = 5;
  w.lines = 5;
  w.deltaSamp = 2;
  w.deltaLine = 2;
  auto op = create("Variance", w, &valid);

  const QString &a = m_serials[0], &b = m_serials[1], &c = m_serials[2];
  ControlNet net;
  ControlPoint *interest = new ControlPoint("Interest");
  interest->Add(newMeasure(a, 20.5, 20.2));
  interest->Add(newMeasure(b, 22, 21));
  interest->Add(newMeasure(c, 23, 22));
  net.AddPoint(interest);

  ControlPoint *empty = new ControlPoint("Empty");
  empty->SetType(ControlPoint::Constrained);
  empty->SetIgnored(true);
  net.AddPoint(empty);

  ControlPoint *constrained = new ControlPoint("Constrained");
  constrained->Add(newMeasure(a, 30, 30));
  constrained->Add(newMeasure(b, 32, 32));
  constrained->SetType(ControlPoint::Constrained);
  net.AddPoint(constrained);

  ControlPoint *fixed = new ControlPoint("Fixed");
  fixed->Add(newMeasure(a, 10, 10));
  fixed->Add(newMeasure(b, 12, 12));
  fixed->GetMeasure(1)->SetEditLock(true);
  fixed->SetType(ControlPoint::Fixed);
  net.AddPoint(fixed);

  ControlPoint *pointLocked = new ControlPoint("PointLocked");
  pointLocked->Add(newMeasure(a, 2, 2));
  pointLocked->Add(newMeasure(b, 30, 30));
  pointLocked->GetMeasure(1)->SetIgnored(true);
  pointLocked->SetEditLock(true);
  net.AddPoint(pointLocked);

  ControlPoint *referenceLocked = new ControlPoint("ReferenceLocked");
  referenceLocked->Add(newMeasure(a, 30, 30));
  referenceLocked->Add(newMeasure(b, 63, 30));
  referenceLocked->Add(newMeasure(c, 1.5, 30));
  referenceLocked->GetMeasure(0)->SetEditLock(true);
  referenceLocked->GetMeasure(2)->SetEditLock(true);
  net.AddPoint(referenceLocked);

  ControlPoint *flat = new ControlPoint("Flat");
  flat->Add(newMeasure(a, 55, 55));
  flat->Add(newMeasure(b, 56, 54));
  net.AddPoint(flat);

  ControlPoint *unmeasured = new ControlPoint("Unmeasured");
  unmeasured->Add(newMeasure(a, Null, Null));
  unmeasured->Add(newMeasure(b, 30.5, 35.5));
  unmeasured->Add(newMeasure(c, 31.5, 36.5));
  net.AddPoint(unmeasured);

  op->Operate(net, m_list, "");

  // The skipped path stamps its chooser; a change made after the stamp
  // records the program's own name, as every measure change does.
  EXPECT_EQ("Application refpick(Interest)", constrained->GetMeasure(1)->GetChooserName());
  EXPECT_NE("Application refpick(Interest)", fixed->GetMeasure(0)->GetChooserName());
  EXPECT_NE("Application refpick(interest)", interest->GetMeasure(0)->GetChooserName());
  EXPECT_FALSE(interest->IsIgnored());
  EXPECT_TRUE(flat->IsIgnored());
  EXPECT_FALSE(referenceLocked->IsIgnored());
  EXPECT_FALSE(pointLocked->IsIgnored());
  EXPECT_TRUE(referenceLocked->GetMeasure(1)->IsIgnored());
  EXPECT_FALSE(referenceLocked->GetMeasure(2)->IsIgnored());

  const QString log = logText(*op);
  EXPECT_EQ(golden("refpick.pvl").toStdString(), log.toStdString());
}

namespace {
  //! Raises what it is told to from every rating.
  class FailingOperator : public InterestOperator {
    public:
      FailingOperator(Pvl &definition, std::function<void()> raise)
          : InterestOperator(definition), m_raise(std::move(raise)) {}
      double Interest(Chip &) override {
        m_raise();
        return 1.0;
      }

    private:
      std::function<void()> m_raise;
  };
}

TEST_F(InterestImages, PointSearchLeavesOutFailingMeasuresButNotExhaustion) {
  Pvl definition = operatorDefinition("Variance", Window());
  ControlPoint point("P");
  point.Add(newMeasure(m_serials[0], 30, 30));
  point.Add(newMeasure(m_serials[1], 30, 30));

  const std::function<void()> swallowed[] = {
      [] { throw IException(IException::UserError, "no rating", TAVI_FILEINFO); },
      [] { throw std::runtime_error("no rating"); }};
  for (const auto &raise : swallowed) {
    FailingOperator op(definition, raise);
    op.ReadSerialNumbers(m_list);
    EXPECT_EQ(-1, op.InterestByPoint(point));
    EXPECT_FALSE(op.Results()[0].valid);
  }
  FailingOperator exhausted(definition, [] { throw std::bad_alloc(); });
  exhausted.ReadSerialNumbers(m_list);
  EXPECT_THROW(exhausted.InterestByPoint(point), std::bad_alloc);

  // A measure whose image is not in the list is left out too.
  auto op = create("Variance", Window());
  op->ReadSerialNumbers(m_list);
  ControlPoint stranger("Q");
  stranger.Add(newMeasure("TESTSAT/FRAMER/elsewhen", 30, 30));
  EXPECT_EQ(-1, op->InterestByPoint(stranger));
}

TEST_F(InterestImages, OverlapListClipsSearchesToThePointsOverlap) {
  for (const QString &file : m_files) {
    fillCube(file, [](int s, int l) { return double((s * 7 + l * 11) % 13 * (s * l % 5)); });
  }
  // Footprints of A and B in their cubes, and the list of their overlaps.
  std::vector<std::unique_ptr<geos::geom::MultiPolygon>> footprints;
  for (int i = 0; i < 2; i++) {
    Cube cube;
    cube.open(m_files[i], "rw");
    ImagePolygon footprint;
    footprint.Create(cube, 4, 4);
    cube.write(footprint);
    footprints.push_back(PolygonTools::CopyMultiPolygon(footprint.Polygons()));
  }
  const QString overlapList = m_folder.path() + "/overlaps.lis";
  {
    ImageOverlapSet set;
    set.FindImageOverlaps({m_serials[0], m_serials[1]},
                          {footprints[0].get(), footprints[1].get()}, overlapList);
  }

  Window w;
  w.samples = 5;
  w.lines = 5;
  w.deltaSamp = 2;
  w.deltaLine = 2;
  auto plain = create("Variance", w);
  plain->ReadSerialNumbers(m_list);
  ControlPoint point("Both");
  point.Add(newMeasure(m_serials[0], 30, 30));
  point.Add(newMeasure(m_serials[1], 31, 31));
  const int plainBest = plain->InterestByPoint(point);
  ASSERT_GE(plainBest, 0);

  ControlNet net;
  net.AddPoint(new ControlPoint(point));
  auto clipped = create("Variance", w);
  clipped->Operate(net, m_list, overlapList);
  const PvlObject &details = clipped->GetLogPvl().findObject("PointDetails");
  ASSERT_EQ(2, details.groups());
  // Well inside the overlap the clip changes nothing.
  const PvlGroup &best = details.group(plainBest);
  EXPECT_EQ("true", best["Reference"][0]);
  EXPECT_EQ(toString(plain->Results()[plainBest].interest, 14), best["BestInterest"][0]);

  // A point of A and C, which no listed overlap holds, falls back to the
  // footprints in the cubes; C has none, and the run stops.
  ControlNet other;
  ControlPoint *third = new ControlPoint("Third");
  third->Add(newMeasure(m_serials[0], 30, 30));
  third->Add(newMeasure(m_serials[2], 30, 30));
  other.AddPoint(third);
  auto stopped = create("Variance", w);
  EXPECT_THROW(stopped->Operate(other, m_list, overlapList), IException);
}

namespace {
  //! Takes away an image's Kernels group: its serial number stays, its camera cannot be made.
  void breakCamera(const QString &path) {
    Cube cube;
    cube.open(path, "rw");
    Pvl &label = *cube.label();
    for (int i = 0; i < label.objects(); i++) {
      if (label.object(i).hasGroup("Kernels")) label.object(i).deleteGroup("Kernels");
    }
  }

  //! Runs the choice and returns the error it stops with.
  IException choiceError(InterestOperator &op, ControlNet &net, const QString &list) {
    try {
      op.Operate(net, list, "");
    }
    catch (IException &e) {
      return e;
    }
    ADD_FAILURE() << "the reference choice did not stop";
    return IException();
  }
}

// The best measure's camera failure replaces its cause; another measure's
// keeps it in the chain below its own text.
TEST_F(InterestImages, CameraFailuresOfTheReferenceAndOfTheOthersChainApart) {
  breakCamera(m_files[1]);
  {
    Cube broken;
    broken.open(m_files[1], "r");
    ASSERT_THROW(broken.camera(), IException);
  }
  auto texture = [](double gain) {
    return [gain](int s, int l) { return gain * ((s * 7 + l * 11) % 13); };
  };
  Window w;
  w.samples = 5;
  w.lines = 5;
  for (const bool referenceBroken : {true, false}) {
    fillCube(m_files[0], texture(referenceBroken ? 1.0 : 3.0));
    fillCube(m_files[1], texture(referenceBroken ? 3.0 : 1.0));
    auto op = create("Variance", w);
    ControlNet net;
    ControlPoint *point = new ControlPoint("P");
    point->Add(newMeasure(m_serials[0], 30, 30));
    point->Add(newMeasure(m_serials[1], 31, 31));
    net.AddPoint(point);
    const IException error = choiceError(*op, net, m_list);
    EXPECT_EQ(IException::UserError, error.errorType());
    const Pvl chain = error.toPvl();
    ASSERT_GE(chain.groups(), 1);
    EXPECT_EQ("Cannot Create Camera for Image:" + m_files[1], chain.group(0)["Message"][0]);
    EXPECT_EQ(referenceBroken ? 1 : 2, std::min(chain.groups(), 2)) << referenceBroken;
    // The run stopped inside the point: neither its details nor the
    // Statistics were written.
    EXPECT_FALSE(op->GetLogPvl().hasObject("PointDetails"));
    EXPECT_FALSE(op->GetLogPvl().hasGroup("Statistics"));
  }
}

// A reference ground point outside the other image: that measure is ignored
// with its comment, the point keeps fewer than two good measures and is
// ignored, and its reference, although set, counts as no change.
TEST_F(InterestImages, AMeasureWhoseGroundPointLeavesItsImageIsIgnoredWithTheComment) {
  for (const QString &file : m_files) {
    fillCube(file, [](int s, int l) { return double((s * 7 + l * 11) % 13 * (s * l % 5)); });
  }
  // The first pixel of A, scanning from its edges inward, whose ground
  // point B sees but outside its frame.
  Cube a, b;
  a.open(m_files[0], "r");
  b.open(m_files[2], "r");
  int found[2] = {0, 0};
  for (int d = 2; d < 32 && found[0] == 0; d++) {
    for (const auto &at : {std::make_pair(d, 32), std::make_pair(64 - d, 32),
                           std::make_pair(32, d), std::make_pair(32, 64 - d)}) {
      if (!a.camera()->SetImage(at.first, at.second)) continue;
      const bool seen = b.camera()->SetUniversalGround(a.camera()->UniversalLatitude(),
                                                       a.camera()->UniversalLongitude());
      if (seen && !b.camera()->InCube()) {
        found[0] = at.first;
        found[1] = at.second;
        break;
      }
    }
  }
  ASSERT_NE(0, found[0]) << "every ground point of A lies inside C";

  Window w;
  w.minimum = "0";
  auto op = create("Variance", w);
  ControlNet net;
  ControlPoint *point = new ControlPoint("Leaving");
  point->Add(newMeasure(m_serials[0], found[0], found[1]));
  point->Add(newMeasure(m_serials[2], 33, 33));
  net.AddPoint(point);
  // A must win: C's window is made flat.
  fillCube(m_files[2], [](int, int) { return 7.0; });
  op->Operate(net, m_list, "");

  EXPECT_EQ(0, point->IndexOfRefMeasure());
  EXPECT_TRUE(point->IsIgnored());
  EXPECT_TRUE(point->GetMeasure(1)->IsIgnored());
  const PvlObject &details = op->GetLogPvl().findObject("PointDetails");
  const PvlGroup &leaving = details.group(1);
  EXPECT_EQ("True", leaving["Ignored"][0]);
  EXPECT_EQ("New location is not in the Image", leaving["Comments"][0]);
  EXPECT_FALSE(leaving.hasKeyword("NewLocation"));
  EXPECT_EQ("Good Measures less than 2", details["Ignored"][0]);
  EXPECT_EQ("No Change", details["Reference"][0]);
  EXPECT_EQ("0", op->GetLogPvl().findGroup("Statistics")["ReferenceChanged"][0]);
}

// The camera options read the image's own geometry: the failures carry the
// camera's angle and resolution at the position, and the meters from the
// edge are walked pixel by pixel through its resolutions.
TEST_F(InterestImages, CameraOptionsValidateThroughTheImagesCamera) {
  Cube cube;
  cube.open(m_files[0], "r");
  Camera *camera = cube.camera();
  ASSERT_TRUE(camera->SetImage(32, 32));
  const double emission = camera->EmissionAngle();
  const double incidence = camera->IncidenceAngle();
  const double resolution = camera->PixelResolution();
  ASSERT_GT(emission, 0.001);
  auto six = [](double value) { return QString::number(value, 'g', 6).toStdString(); };

  auto validator = [](std::initializer_list<std::pair<const char *, QString>> options) {
    PvlGroup valid("ValidMeasure");
    for (const auto &option : options) valid += PvlKeyword(option.first, option.second);
    Pvl definition;
    definition.addGroup(valid);
    return std::make_unique<ControlNetValidMeasure>(definition);
  };

  auto tight = validator({{"MaxEmission", "0.001"},
                          {"MinIncidence", QString::number(incidence + 1)},
                          {"MinResolution", QString::number(resolution * 2)}});
  const MeasureValidationResults failed = tight->ValidStandardOptions(32, 32, &cube);
  EXPECT_EQ("failed: \n  Emission Angle " + six(emission) + " is outside range [0, 0.001]" +
                "\n  Incidence Angle " + six(incidence) + " is outside range [" +
                six(incidence + 1) + ", 135]" + "\n  Resolution " + six(resolution) +
                " is outside range [" + six(resolution * 2) + ", 1.79769e+308]",
            failed.toString().toStdString());
  EXPECT_EQ(emission, tight->EmissionAngleValue());

  auto loose = validator({{"MaxEmission", QString::number(emission + 1)},
                          {"MaxResolution", QString::number(resolution * 2)}});
  EXPECT_TRUE(loose->ValidStandardOptions(32, 32, &cube).isValid());

  // Three pixels' worth of meters: found from the middle, not two pixels
  // from the left edge, where the walk leaves the image first.
  auto meters = validator({{"MetersFromEdge", QString::number(resolution * 2.5)}});
  EXPECT_TRUE(meters->MetersFromEdge(32, 32, &cube));
  EXPECT_TRUE(meters->ValidStandardOptions(32, 32, &cube).isValid());
  EXPECT_FALSE(meters->MetersFromEdge(2, 32, &cube));
  EXPECT_EQ("failed: \n  Meters From Edge is less than tolerance " + six(resolution * 2.5),
            meters->ValidStandardOptions(2, 32, &cube).toString().toStdString());
  EXPECT_TRUE(meters->MetersFromEdge(4, 61, &cube));
  EXPECT_FALSE(meters->MetersFromEdge(4, 63, &cube));
}
