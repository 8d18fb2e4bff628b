// The stereo matcher between two FRAMER images of the test satellite: the
// right image's window lies two samples and one line further along the
// detector, so a ground point at left (sample, line) is at right
// (sample - 2, line - 1), and both images show one texture of the ground.

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "AutoRegPlugins.h"
#include "CameraPlugins.h"
#include "Cube.h"
#include "ErrorExpectations.h"
#include "FramerCube.h"
#include "IException.h"
#include "LineManager.h"
#include "Pvl.h"
#include "SmtkMatcher.h"
#include "SpecialPixel.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // Three waves of different directions and periods, so that a chip has detail along both axes.
  // The values stay within 100 ± 70. Being a formula, it can be evaluated at shifted positions
  // without resampling.
  double ground(double s, double l) {
    return 100.0 + 30.0 * std::sin(0.7 * s + 0.3 * l) + 25.0 * std::cos(0.5 * l - 0.2 * s) +
           15.0 * std::sin(0.23 * s * 0.9 + 0.41 * l);
  }

  // Overwrites a stored cube so that its pixel (s, l) shows the ground at (s + sampleOffset, l +
  // lineOffset). With offsets 2 and 1 the right image's (22, 23) gets ground(24, 24), the same as
  // the left image's (24, 24).
  void paint(const QString &path, double sampleOffset, double lineOffset) {
    Cube cube;
    cube.open(path, "rw");
    LineManager line(cube);
    for (int l = 1; l <= cube.lineCount(); l++) {
      line.SetLine(l, 1);
      for (int s = 1; s <= cube.sampleCount(); s++) {
        // The buffer is indexed from 0 while samples count from 1.
        line[s - 1] = ground(s + sampleOffset, l + lineOffset);
      }
      cube.write(line);
    }
    // The cube must be closed here because SetUp opens the same file again for reading.
    cube.close();
  }

  // Gives each test a fresh pair of painted cubes, opened read-only, whose true match is known
  // everywhere: right = left - (2, 1) in sample and line. Tests build their own matchers from
  // definition().
  class SmtkMatcherTest : public ::testing::Test {
    protected:
      void SetUp() override {
        // Selections walk the table in the hash's order, and draws follow
        // the GSL's environment: both are fixed for repeatable choices.
        qSetGlobalQHashSeed(0);
        // The final 1 overwrites a value already in the environment. The variables have to be set
        // before a test builds its matcher, so that its draws start from this seed.
        setenv("GSL_RNG_TYPE", "mt19937", 1);
        setenv("GSL_RNG_SEED", "4711", 1);
        installCameraPlugins();
        installAutoRegPlugins();
        const QString left = m_framer.storedCube("left.cub", FramerFrame{48, 48, 16, 1, 1});
        // The window start moves from (1, 1) to (33, 17): 32 / 16 = 2 samples and 16 / 16 = 1
        // line, the offsets painted below. Both must change together, or camera and texture would
        // disagree.
        const QString right = m_framer.storedCube("right.cub", FramerFrame{48, 48, 16, 33, 17});
        paint(left, 0.0, 0.0);
        paint(right, 2.0, 1.0);
        m_left.open(left, "r");
        m_right.open(right, "r");
      }

      void TearDown() override {
        // The environment belongs to the whole process, so the variables are removed before other
        // tests run.
        unsetenv("GSL_RNG_TYPE");
        unsetenv("GSL_RNG_SEED");
      }

      // Writes a new numbered file on each call, so several matchers in one test do not share a
      // definition. The extra text lands inside the Algorithm group and must end each of its lines
      // with a newline, or End_Group would run into it.
      QString definition(const QString &extra = "") {
        const QString path = m_folder.path() + "/gruen" + QString::number(m_definitions++) + ".def";
        // The file is closed when this object goes out of scope, so the text is on disk by the
        // time the caller uses the path.
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        // A 15 x 15 pattern in a 31 x 31 search chip can move (31 - 15) / 2 = 8 pixels each way,
        // more than any offset the tests start from.
        file.write(("Object = AutoRegistration\nGroup = Algorithm\nName = Gruen\n"
                    "Tolerance = 10\nMaximumIterations = 60\n" +
                    extra +
                    "End_Group\nGroup = PatternChip\nSamples = 15\nLines = 15\n"
                    "ValidPercent = 50\nEnd_Group\nGroup = SearchChip\nSamples = 31\n"
                    "Lines = 31\nEnd_Group\nEnd_Object\nEnd\n")
                       .toUtf8());
        return path;
      }

      TemporaryFolder m_folder;
      // Its initializer reads m_folder, which must therefore be declared first. Members are
      // destroyed in reverse, so the cubes go before the folder that holds their files.
      FramerCube m_framer{m_folder.path()};
      Cube m_left;
      Cube m_right;
      int m_definitions = 0;
  };

  // Reads the total from the Gruen algorithm's own statistics, which shows whether a call really
  // ran a registration or returned without one. The cast is needed because the matcher hands out a
  // const pointer only.
  BigInt registrations(const SmtkMatcher &matcher) {
    Gruen &gruen = const_cast<Gruen &>(*matcher.GruenMatcher());
    return QString(gruen.RegistrationStatistics().findGroup("AutoRegStatistics")["Total"][0])
        .toLongLong();
  }
}

TEST_F(SmtkMatcherTest, SeedsAreMadeThroughBothCameras) {
  SmtkMatcher matcher(definition(), &m_left, &m_right);
  const SmtkPoint seed = matcher.Create(Coordinate(24, 24), Coordinate(23, 22));
  EXPECT_TRUE(seed.valid);
  EXPECT_FALSE(seed.registered);
  // A seed has not been measured yet: goodness 0 and status -1 mark it, and the selection test
  // below relies on the 0 to find seeds.
  EXPECT_EQ(seed.GoodnessOfFit(), 0.0);
  EXPECT_EQ(seed.match.status, -1);
  EXPECT_TRUE(seed.ground.left.isValid());
  EXPECT_TRUE(seed.ground.right.isValid());
  // Both images see the same ground there.
  EXPECT_NEAR(seed.ground.left.y, seed.ground.right.y, 1e-6);
  EXPECT_NEAR(seed.ground.left.x, seed.ground.right.x, 1e-6);
  EXPECT_EQ(matcher.OffImageErrorCount(), 0);

  const SmtkPoint off = matcher.Create(Coordinate(24, 70), Coordinate(23, 22));
  EXPECT_FALSE(off.valid);
  EXPECT_FALSE(off.registered);
  EXPECT_EQ(matcher.OffImageErrorCount(), 1);
  EXPECT_FALSE(off.ground.left.isValid());
  // Once the left point fails, the right ground is not computed either, although (23, 22) is a
  // good position. The right image position is still kept, as the next check shows.
  EXPECT_FALSE(off.ground.right.isValid());
  EXPECT_EQ(off.registeredPoint.image.x, 22.0);

  // The other way round: line -3 is off the right image, but the left ground was already found and
  // stays in the result. Each failed point adds one to the count.
  const SmtkPoint rightOff = matcher.Create(Coordinate(24, 24), Coordinate(-3, 22));
  EXPECT_FALSE(rightOff.valid);
  EXPECT_EQ(matcher.OffImageErrorCount(), 2);
  EXPECT_TRUE(rightOff.ground.left.isValid());

  EXPECT_TRUE(matcher.isValid(Coordinate(24, 24)));
  // Sample 1 is on the left image, but its match would be at sample 1 - 2 = -1 on the right.
  EXPECT_FALSE(matcher.isValid(Coordinate(24, 1)));  // its ground is off the right image
}

TEST_F(SmtkMatcherTest, RegistrationFindsTheRightPositionFromTheLeftGround) {
  SmtkMatcher matcher(definition(), &m_left, &m_right);
  // Given a left position only, the matcher has to find its starting point on the right through
  // the ground.
  const SmtkPoint point = matcher.Register(Coordinate(24, 24));
  ASSERT_TRUE(point.registered);
  EXPECT_TRUE(point.valid);
  EXPECT_NEAR(point.registeredPoint.image.x, 22.0, 0.05);
  EXPECT_NEAR(point.registeredPoint.image.y, 23.0, 0.05);
  EXPECT_TRUE(point.registeredPoint.ground.isValid());
  EXPECT_EQ(point.match.status, 0);
  EXPECT_EQ(point.match.pair.left.x, 24.0);
  EXPECT_EQ(registrations(matcher), 1);

  // A registered point is returned as it is, without a registration.
  const SmtkPoint again = matcher.Register(point);
  EXPECT_EQ(again.registeredPoint.image.x, point.registeredPoint.image.x);
  // The count still stands at 1, so the registered point really was passed through.
  EXPECT_EQ(registrations(matcher), 1);

  // A seed whose right position is off by a pixel and a half is pulled in.
  const SmtkPoint seed = matcher.Create(Coordinate(20, 26), Coordinate(19.5, 25.4));
  const SmtkPoint grown = matcher.Register(seed);
  ASSERT_TRUE(grown.registered);
  EXPECT_NEAR(grown.registeredPoint.image.x, 24.0, 0.05);
  EXPECT_NEAR(grown.registeredPoint.image.y, 19.0, 0.05);
  EXPECT_EQ(registrations(matcher), 2);
}

TEST_F(SmtkMatcherTest, AMatchFartherThanTheSpiceToleranceIsNotValid) {
  SmtkMatcher matcher(definition("SpiceTolerance = 2\nAffineTranslationTolerance = 0.01\n"),
                      &m_left, &m_right);
  // The true right sample is 22 but the pair says 25, so the match ends 3 samples from where it
  // started, beyond the tolerance of 2.
  const SmtkPoint point = matcher.Register(PointPair(Coordinate(24, 24), Coordinate(23, 25)));
  ASSERT_TRUE(point.registered);
  EXPECT_NEAR(point.registeredPoint.image.x, 22.0, 0.05);
  // Registered and valid are separate: the match succeeded and its position is right, yet the
  // point must not be used. A caller has to look at valid.
  EXPECT_FALSE(point.valid);
  EXPECT_EQ(matcher.SpiceErrorCount(), 1);
  EXPECT_EQ(matcher.OffImageErrorCount(), 0);

  // A right position whose ground is off the right image never registers.
  const SmtkPoint off = matcher.Register(PointPair(Coordinate(24, 24), Coordinate(23, 80)));
  EXPECT_FALSE(off.registered);
  EXPECT_FALSE(off.valid);
  EXPECT_EQ(matcher.SpiceErrorCount(), 2);
  // Still the one registration from above: sample 80 is refused before the algorithm runs.
  EXPECT_EQ(registrations(matcher), 1);
}

TEST_F(SmtkMatcherTest, ClonesArePredictedThroughTheAffine) {
  SmtkMatcher matcher(definition(), &m_left, &m_right);
  SmtkPoint point = matcher.Create(Coordinate(24, 24), Coordinate(23, 22));
  // The left point moves by +2 lines and -3 samples. With the transform still an identity, the
  // right one moves alike, from (23, 22) to (25, 19).
  const SmtkPoint clone = matcher.Clone(point, Coordinate(26, 21));
  EXPECT_EQ(clone.match.pair.right.y, 25.0);
  EXPECT_EQ(clone.match.pair.right.x, 19.0);
  EXPECT_EQ(clone.registeredPoint.image.x, 19.0);
  // Only the left ground decides about a clone at this stage; its right position is a prediction
  // without a ground point until it is registered.
  EXPECT_FALSE(clone.registeredPoint.ground.isValid());
  EXPECT_TRUE(clone.valid);
  EXPECT_FALSE(clone.registered);
  EXPECT_EQ(clone.GoodnessOfFit(), point.GoodnessOfFit());

  // The transform is applied to the offset, its translation included.
  point.match.transform.matrix[0][0] = 2.0;
  point.match.transform.matrix[0][2] = 0.5;
  const SmtkPoint scaled = matcher.Clone(point, Coordinate(26, 21));
  // Row 0 gives the sample: 2 · (-3) + 0.5 = -5.5, added to 22 makes 16.5.
  EXPECT_EQ(scaled.match.pair.right.x, 22.0 - 6.0 + 0.5);
  EXPECT_FALSE(matcher.Clone(point, Coordinate(26, 70)).valid);
  // An undefined left coordinate gives an undefined right one instead of an exception.
  EXPECT_FALSE(matcher.Clone(point, Coordinate()).registeredPoint.image.isValid());
}

TEST_F(SmtkMatcherTest, ValidityReportsEveryReasonOnStandardOutput) {
  SmtkMatcher matcher(definition(), &m_left, &m_right);
  SmtkPoint point = matcher.Create(Coordinate(24, 24), Coordinate(23, 22));
  struct Case {
    Coordinate left, right;
    bool valid;
    bool expected;
    const char *text;
  };
  // The image is 48 x 48, so its pixels extend from 0.5 to 48.5 and both ends are valid. The last
  // case has two faults and expects both messages: the check does not stop at the first.
  const Case cases[] = {
      {Coordinate(0.5, 0.5), Coordinate(48.5, 48.5), true, true, ""},
      {Coordinate(24, 0.49), Coordinate(23, 22), true, false, "Left point (24,0.49) is invalid!\n"},
      {Coordinate(24, 24), Coordinate(48.51, 22), false, false,
       "Point status is invalid!\nRight point (48.51,22) is invalid!\n"},
  };
  for (const Case &c : cases) {
    // The left position is taken from the match's pair but the right one from the registered
    // point, so the two are set in different places.
    point.match.pair.left = c.left;
    point.registeredPoint.image = c.right;
    point.valid = c.valid;
    testing::internal::CaptureStdout();
    EXPECT_EQ(matcher.isValid(point), c.expected);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.text);
  }
}

TEST_F(SmtkMatcherTest, SelectionPrefersSeedsAndDrawsRepeatably) {
  SmtkMatcher matcher(definition(), &m_left, &m_right);
  SmtkQStack table;
  // An empty table gives end(), which a caller must test before using the iterator.
  EXPECT_TRUE(matcher.FindSmallestEV(table) == table.end());
  EXPECT_TRUE(matcher.FindExpDistEV(table, 1.0, 0.0, 1.0) == table.end());

  const SmtkPoint registered = matcher.Register(Coordinate(24, 24));
  ASSERT_TRUE(registered.registered);
  ASSERT_GT(registered.GoodnessOfFit(), 0.0);
  table.insert(qMakePair(0, 0), registered);
  table.insert(qMakePair(1, 0), matcher.Create(Coordinate(20, 26), Coordinate(19, 24)));
  table.insert(qMakePair(2, 0), matcher.Create(Coordinate(28, 20), Coordinate(27, 18)));
  // Equal seeds: the first in the table's order wins.
  QPair<int, int> firstSeed;
  // A hash does not keep the order of insertion, so the expected winner is found by walking the
  // table as the matcher does.
  for (SmtkQStackIter it = table.begin(); it != table.end(); ++it) {
    if (it.value().GoodnessOfFit() == 0.0) {
      firstSeed = it.key();
      break;
    }
  }
  EXPECT_EQ(matcher.FindSmallestEV(table).key(), firstSeed);

  // A target of the registered point's own magnitude finds it.
  const double eigen = registered.GoodnessOfFit();
  // With both limits equal the target can only be that value, whatever is drawn. The two seeds, at
  // 0, are farther from it.
  EXPECT_EQ(matcher.FindExpDistEV(table, 1.0, eigen, eigen).key(), qMakePair(0, 0));

  SmtkQStack one;
  one.insert(qMakePair(5, 5), registered);
  for (double rate : {0.0, 1.0, 10.0, -2.0}) {
    EXPECT_EQ(matcher.FindExpDistEV(one, rate, 0.0, 1.0).key(), qMakePair(5, 5)) << rate;
  }

  // A rate of 0 draws uniformly, a rate that is not finite takes the first entry.
  SmtkMatcher uniform(definition(), &m_left, &m_right);
  SmtkQStack spread;
  // Ten goodness values from 0.05 to 0.95 in steps of 0.1, so each entry is the nearest one for an
  // equal tenth of the range 0 to 1.
  for (int i = 0; i < 10; i++) {
    SmtkPoint p;
    p.match.analysis.eigenvalues[0] = i / 10.0 + 0.05;
    p.match.analysis.eigenvalues[1] = 0.0;
    spread.insert(qMakePair(i, 0), p);
  }
  int low = 0;
  for (int draw = 0; draw < 200; draw++) {
    const SmtkQStackIter chosen = uniform.FindExpDistEV(spread, 0.0, 0.0, 1.0);
    ASSERT_TRUE(chosen != spread.end());
    low += chosen.key().first < 5;
  }
  // Keys 0 to 4 should get half of the 200 draws. The standard deviation is about 7, so 60 and 140
  // lie more than five of them from 100.
  EXPECT_GT(low, 60);
  EXPECT_LT(low, 140);
  for (double rate : {std::nan(""), double(INFINITY), -double(INFINITY)}) {
    EXPECT_TRUE(uniform.FindExpDistEV(spread, rate, 0.0, 1.0) == spread.begin()) << rate;
  }

  // Two matchers under the same generator and seed choose alike; a large
  // rate keeps to the good points.
  SmtkMatcher first(definition(), &m_left, &m_right);
  SmtkMatcher second(definition(), &m_left, &m_right);
  int good = 0;
  for (int draw = 0; draw < 50; draw++) {
    // Both matchers draw once per round, which keeps their generators in step.
    const QPair<int, int> a = first.FindExpDistEV(spread, 5.0, 0.0, 1.0).key();
    EXPECT_EQ(second.FindExpDistEV(spread, 5.0, 0.0, 1.0).key(), a);
    good += a.first < 3;
  }
  // Even draws would pick keys 0 to 2 about 15 times in 50, so more than 35 shows a clear
  // preference.
  EXPECT_GT(good, 35);
}

TEST_F(SmtkMatcherTest, PointsGrowFromASeedTheSameWayEveryRun) {
  // Grows a small grid of matches from one seed and returns what was accepted, in order. The
  // matcher is built inside, so each run starts its generator anew.
  auto grow = [this]() {
    SmtkMatcher matcher(definition(), &m_left, &m_right);
    SmtkQStack open;
    SmtkQStack done;
    open.insert(qMakePair(0, 0), matcher.Create(Coordinate(24, 24), Coordinate(23, 22)));
    std::vector<double> trace;
    while (!open.isEmpty() && done.size() < 6) {
      SmtkQStackIter next = matcher.FindExpDistEV(open, 2.0, 0.0, 0.01);
      // Key and point are taken out before the erase, which invalidates the iterator.
      const QPair<int, int> key = next.key();
      SmtkPoint point = matcher.Register(next.value());
      open.erase(next);
      // A point that fails is dropped without neighbours, so growth goes on only from valid
      // matches.
      if (!point.valid || done.contains(key)) continue;
      done.insert(key, point);
      trace.push_back(key.first);
      trace.push_back(key.second);
      trace.push_back(point.registeredPoint.image.x);
      trace.push_back(point.registeredPoint.image.y);
      for (const QPair<int, int> &step : {qMakePair(1, 0), qMakePair(0, 1), qMakePair(-1, 0)}) {
        const QPair<int, int> neighbour(key.first + step.first, key.second + step.second);
        // Inserting a key that the table already holds would replace its point, and a finished one
        // would be registered again.
        if (done.contains(neighbour) || open.contains(neighbour)) continue;
        const Coordinate left(24 + 3 * neighbour.second, 24 + 3 * neighbour.first);
        open.insert(neighbour, matcher.Clone(point, left));
      }
    }
    return trace;
  };
  const std::vector<double> first = grow();
  // Six points of four numbers each, so growth stopped at its limit and not for want of
  // candidates.
  ASSERT_EQ(first.size(), 24u);
  EXPECT_EQ(grow(), first);
  // Every grown point lies where the ground puts it.
  for (std::size_t i = 0; i < first.size(); i += 4) {
    EXPECT_NEAR(first[i + 2], 24 + 3 * first[i] - 2.0, 0.05);
    EXPECT_NEAR(first[i + 3], 24 + 3 * first[i + 1] - 1.0, 0.05);
  }
}

TEST_F(SmtkMatcherTest, MisuseIsAProgrammerError) {
  SmtkMatcher empty;
  expectError([&] { empty.Register(Coordinate(24, 24)); }, IException::ProgrammerError,
              "Images/match algorithm not initialized!");
  expectError([&] { empty.setWriteSubsearchChipPattern("chips"); },
              IException::ProgrammerError, "Images/match algorithm not initialized!");
  // The operations that do not validate still need both cubes.
  SmtkPoint seed;
  // All positions are defined, so the error can only come from the cubes the empty matcher lacks.
  seed.match.pair = PointPair(Coordinate(24, 24), Coordinate(24, 24));
  seed.registeredPoint = PointGeometry(Coordinate(24, 24));
  expectError([&] { empty.Clone(seed, Coordinate(25, 25)); }, IException::ProgrammerError,
              "Images/match algorithm not initialized!");
  expectError([&] { empty.Create(Coordinate(24, 24), Coordinate(24, 24)); },
              IException::ProgrammerError, "Images/match algorithm not initialized!");

  SmtkMatcher matcher(definition(), &m_left, &m_right);
  expectError([&] { matcher.Register(Coordinate()); }, IException::ProgrammerError,
              "Left point is not defined which is required");

  const Gruen *before = matcher.GruenMatcher();
  EXPECT_THROW(matcher.setGruenDef(m_folder.path() + "/missing.def"), IException);
  // The same pointer as before: a definition that cannot be loaded must not cost the matcher its
  // working algorithm.
  EXPECT_EQ(matcher.GruenMatcher(), before);

  // Has to be set before Register, since it is the registration that writes the chip file checked
  // below.
  matcher.setWriteSubsearchChipPattern(m_folder.path() + "/chip");
  ASSERT_TRUE(matcher.Register(Coordinate(24, 24)).registered);
  EXPECT_TRUE(QFile::exists(m_folder.path() + "/chipC000001I000.cub"));
}
