/*
 * Tests how a seeder is built from a PVL definition and how the factory finds one by name. The
 * definitions are written as text and parsed, then given either to a seeder that places no points,
 * which leaves the base class's behaviour to be seen, or to the factory, which looks the name up
 * in a plugin registry. The fixture puts that registry and its library into the test installation
 * before a test and afterwards restores the current folder and the permission to read from it,
 * since both are shared by the whole process.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <QDir>
#include <QFile>
#include <QString>

#include <geos/geom/MultiPolygon.h>
#include <geos/geom/Point.h>

#include "FailureText.h"
#include "Geometries.h"
#include "IException.h"
#include "PolygonSeeder.h"
#include "PolygonSeederFactory.h"
#include "PreferenceSetting.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "QtPrinting.h"
#include "TemporaryFolder.h"
#include "TestEnvironment.h"

using namespace Tavi;
using namespace Tavi::Testing;
using geos::geom::MultiPolygon;

namespace {
  //! A definition whose seeder group holds the keywords (PVL lines), inside an object.
  Pvl definition(const QString &keywords) {
    // The keywords go in unchecked, so a test can pass malformed values; an empty string leaves a
    // group without keywords. As the group sits inside an object, the lookups below need
    // Pvl::Traverse to reach it.
    const QString text = "Object = Seeding\n  Group = PolygonSeederAlgorithm\n" + keywords +
                         "\n  End_Group\nEnd_Object\nEnd\n";
    Pvl pvl;
    std::istringstream stream(text.toStdString());
    stream >> pvl;
    return pvl;
  }

  //! The base's behaviour alone: a seeder that places nothing.
  class NoSeeder : public PolygonSeeder {
    public:
      explicit NoSeeder(Pvl &pvl) : PolygonSeeder(pvl) {}
      std::vector<std::unique_ptr<geos::geom::Point>> Seed(const MultiPolygon *) override {
        return {};
      }
  };

  // Ends in an open bracket: a test appends the location and the closing bracket. The first pair
  // of brackets is empty for these definitions, which are parsed from a stream or built in memory.
  const QString Improper = "Improper format for PolygonSeeder PVL []. Location [";

  class PolygonSeederTest : public ::testing::Test {
    protected:
      //! The test seeders and their registry in the test's installation.
      void SetUp() override {
        const QString lib = TestEnvironment::instance().taviRoot() + "/lib";
        QDir().mkpath(lib);
        const QString library = lib + "/libtavi_test_seeders.so";
        // The link outlives a test, so it is made when missing and otherwise kept. QFile::exists
        // follows links: one whose target is gone counts as missing, and linking over it then
        // fails and throws.
        if (!QFile::exists(library) &&
            !QFile::link(TAVI_SEEDER_PLUGIN_DIR "/libtavi_test_seeders.so", library)) {
          throw std::runtime_error("cannot install the test seeders");
        }
        // QFile::copy refuses to overwrite, so a registry left by an earlier test has to go first.
        // The result is ignored because on the first run there is nothing to remove.
        QFile::remove(lib + "/PolygonSeeder.plugin");
        if (!QFile::copy(TAVI_SEEDER_PLUGIN_DIR "/PolygonSeeder.plugin", lib + "/PolygonSeeder.plugin")) {
          throw std::runtime_error("cannot install the test seeder registry");
        }
      }

      void TearDown() override {
        // Runs after a failed assertion too, so a test that leaves early cannot pass its folder or
        // its permission on to the next.
        allowCurrentFolder(false);
        QDir::setCurrent(m_startFolder);
      }

      // Taken when the fixture is constructed, before the test body can change the folder.
      QString m_startFolder = QDir::currentPath();
  };
}

TEST_F(PolygonSeederTest, AnImproperDefinitionNamesWhereItWentWrong) {
  const struct {
    QString keywords;
    const char *location;
  } cases[] = {
      {"", "Name"},
      {"    Name = Grid\n    MinimumArea = abc", "MinimumArea"},
      {"    Name = Grid\n    MinimumThickness = abc", "MinimumThickness"},
      {"    Name = Grid\n    MinimumArea = nan", "MinimumArea"},
      {"    Name = Grid\n    MinimumThickness = NaN", "MinimumThickness"},
  };
  for (const auto &c : cases) {
    Pvl pvl = definition(c.keywords);
    // The constructor itself throws, so the seeder is built inside the lambda. Text that is no
    // number and a NaN are refused alike, at the keyword that holds them.
    expectError([&] { NoSeeder seeder(pvl); }, IException::UserError,
                Improper + c.location + "]");
  }
  // With the object present but no seeder group in it, the location is the algorithm and not a
  // keyword.
  Pvl withoutGroup;
  withoutGroup.addObject(PvlObject("Seeding"));
  expectError([&] { NoSeeder seeder(withoutGroup); }, IException::UserError,
              Improper + "Algorithm]");
}

TEST_F(PolygonSeederTest, KeywordsTheSeederUnderstoodLeaveTheInvalidInput) {
  Pvl common = definition("    Name = Grid\n    MinimumThickness = 0.25\n    MinimumArea = 10");
  const NoSeeder seeder(common);
  EXPECT_EQ("Grid", seeder.Algorithm());
  EXPECT_EQ(0.25, seeder.MinimumThickness());
  EXPECT_EQ(10.0, seeder.MinimumArea());
  // Understood keywords are taken out of the invalid input, but their group stays, empty, and can
  // still be found.
  NoSeeder reading(common);
  EXPECT_EQ(0, reading.InvalidInput().findGroup("PolygonSeederAlgorithm", Pvl::Traverse).keywords());

  Pvl extra = definition("    Name = Grid\n    Colour = Blue");
  NoSeeder withExtra(extra);
  const PvlGroup left = withExtra.InvalidInput().findGroup("PolygonSeederAlgorithm", Pvl::Traverse);
  ASSERT_EQ(1, left.keywords());
  EXPECT_TRUE(left.hasKeyword("Colour"));
  // The definition itself keeps every keyword.
  EXPECT_EQ(2, extra.findGroup("PolygonSeederAlgorithm", Pvl::Traverse).keywords());

  // A copy takes the name and minimums, not the invalid input.
  const NoSeeder copy(withExtra);
  EXPECT_EQ("Grid", copy.Algorithm());
  // A copy lacks even the enclosing object, unlike a seeder built from a definition, which keeps
  // the emptied group.
  EXPECT_FALSE(NoSeeder(copy).InvalidInput().hasObject("Seeding"));
  NoSeeder assigned(common);
  // The target keeps its own invalid input: the emptied group from common has 0 keywords, where
  // taking over that of withExtra would give 1.
  assigned = withExtra;
  EXPECT_EQ(0, assigned.InvalidInput().findGroup("PolygonSeederAlgorithm", Pvl::Traverse).keywords());
}

TEST_F(PolygonSeederTest, TheStandardTestsTryTheAreaFirstThenTheThickness) {
  Pvl pvl = definition("    Name = Grid\n    MinimumThickness = 0.5\n    MinimumArea = 10");
  NoSeeder seeder(pvl);
  // An empty text means the polygon passed. The second case has an area of exactly 10, which meets
  // the minimum of 10, so it gets as far as the thickness test.
  const struct {
    const char *wkt;
    QString expected;
  } cases[] = {
      // 9 square degrees, and thin too: the area is what it is told.
      {"MULTIPOLYGON (((0 0, 9 0, 9 1, 0 1, 0 0)))", "Polygon did not meet the minimum area of [10.0]"},
      {"MULTIPOLYGON (((0 0, 10 0, 10 1, 0 1, 0 0)))",
       "Polygon did not meet the minimum thickness ratio of [0.5]"},
      {"MULTIPOLYGON (((0 0, 10 0, 10 10, 0 10, 0 0)))", ""},
  };
  for (const auto &c : cases) {
    const std::unique_ptr<MultiPolygon> polygon = read<MultiPolygon>(c.wkt);
    EXPECT_EQ(c.expected, seeder.StandardTests(polygon.get(), polygon->getEnvelopeInternal())) << c.wkt;
  }
  // Zero area in an envelope of no size: a thickness of NaN passes.
  Pvl thin = definition("    Name = Grid\n    MinimumThickness = 0.5");
  // Without a MinimumArea the minimum is 0, which an area of 0 meets, so the thickness test is
  // reached.
  NoSeeder noArea(thin);
  const std::unique_ptr<MultiPolygon> empty = read<MultiPolygon>("MULTIPOLYGON EMPTY");
  EXPECT_EQ("", noArea.StandardTests(empty.get(), empty->getEnvelopeInternal()));
}

TEST_F(PolygonSeederTest, ParametersAreReportedAsText) {
  Pvl pvl = definition("    Name = Example");
  NoSeeder seeder(pvl);
  // The argument becomes the name of the group. The two minimums are reported although the
  // definition leaves them out, at their default of 0.
  const PvlGroup parameters = seeder.PluginParameters("Seeding");
  EXPECT_EQ("Seeding", parameters.name());
  ASSERT_EQ(3, parameters.keywords());
  EXPECT_EQ("Example", parameters["Name"][0]);
  EXPECT_EQ("0.0", parameters["MinimumThickness"][0]);
  EXPECT_EQ("0.0", parameters["MinimumArea"][0]);
}

TEST_F(PolygonSeederTest, TheFactoryMakesTheNamedPluginSeeder) {
  Pvl pvl = definition("    Name = TestGrid\n    Spacing = 2\n    MinimumArea = 1\n    Colour = Blue");
  // The caller owns the seeder that Create returns.
  const std::unique_ptr<PolygonSeeder> seeder(PolygonSeederFactory::Create(pvl));
  EXPECT_EQ("TestGrid", seeder->Algorithm());
  const PvlGroup parameters = seeder->PluginParameters("Seeding");
  EXPECT_EQ("2.0", parameters["Spacing"][0]);
  EXPECT_EQ("1.0", parameters["MinimumArea"][0]);
  // The seeder's own keyword leaves the invalid input too.
  const PvlGroup left = seeder->InvalidInput().findGroup("PolygonSeederAlgorithm", Pvl::Traverse);
  // Of the four keywords, Name, Spacing and MinimumArea are understood, which leaves one.
  ASSERT_EQ(1, left.keywords());
  EXPECT_TRUE(left.hasKeyword("Colour"));

  const std::unique_ptr<MultiPolygon> square =
      read<MultiPolygon>("MULTIPOLYGON (((0 0, 4 0, 4 4, 0 4, 0 0)))");
  const std::vector<std::unique_ptr<geos::geom::Point>> points = seeder->Seed(square.get());
  // A spacing of 2 over a 4 by 4 square gives 2 by 2 points, the first and last lying 1 inside
  // opposite corners: (1, 1) and (3, 3).
  ASSERT_EQ(4u, points.size());
  EXPECT_EQ(1.0, points[0]->getX());
  EXPECT_EQ(1.0, points[0]->getY());
  EXPECT_EQ(3.0, points[3]->getX());
  EXPECT_EQ(3.0, points[3]->getY());
  // A triangle of area 0.125, under the minimum of 1 and narrower than the spacing, yields an
  // empty list and no exception.
  const std::unique_ptr<MultiPolygon> small =
      read<MultiPolygon>("MULTIPOLYGON (((0 0, 0.5 0, 0.5 0.5, 0 0)))");
  EXPECT_TRUE(seeder->Seed(small.get()).empty());

  // This name is in the registry but its plugin returns no seeder; the unknown name below already
  // fails at the registry lookup, with a different error.
  Pvl nothing = definition("    Name = Nothing");
  expectError([&] { PolygonSeederFactory::Create(nothing); }, IException::ProgrammerError,
              "The plugin for polygon seeder [Nothing] made no seeder");
  Pvl unknown = definition("    Name = Unknown");
  EXPECT_TRUE(failureOf([&] { PolygonSeederFactory::Create(unknown); })
                  .startsWith("**ERROR** Unable to find PVL group [Unknown]"))
      << failureOf([&] { PolygonSeederFactory::Create(unknown); }).toStdString();
}

TEST_F(PolygonSeederTest, TheCurrentFoldersRegistryIsReadOnlyWhenAllowed) {
  TemporaryFolder folder;
  QFile registry(folder.filePath("PolygonSeeder.plugin"));
  ASSERT_TRUE(registry.open(QIODevice::WriteOnly));
  // The same name as in the installed registry, tied to a routine that makes no seeder, so the
  // outcome of Create tells which registry was read.
  registry.write("Group = TestGrid\n  Library = tavi_test_seeders\n  Routine = NothingSeederPlugin\n"
                 "End_Group\nEnd\n");
  registry.close();
  QDir::setCurrent(folder.path());
  Pvl pvl = definition("    Name = TestGrid");
  EXPECT_NE(nullptr, std::unique_ptr<PolygonSeeder>(PolygonSeederFactory::Create(pvl)).get());
  // Nothing but the permission changes between the two calls, so the error shows that the current
  // folder's entry now wins over the installed one, even after an earlier successful lookup.
  allowCurrentFolder(true);
  expectError([&] { PolygonSeederFactory::Create(pvl); }, IException::ProgrammerError,
              "The plugin for polygon seeder [TestGrid] made no seeder");
}
