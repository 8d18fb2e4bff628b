/*
 * Footprints given as WKT text are parsed into GEOS polygons, or stored in small cubes, and handed
 * to ImageOverlapSet, whose areas, failure records and files are then checked. The plain search
 * fills the set and a separate call writes it out; the threaded search writes a file itself and
 * leaves the set empty, so the two are compared through the files' bytes. Results are judged
 * either from first principles, by the rules a partition must meet, or by exact agreement with a
 * slower or simpler run. The generated grids are seeded, so a failing case can be repeated. Each
 * test gets its own fixture and with it its own temporary folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <sys/stat.h>

#include <geos/geom/Geometry.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/geom/Point.h>

#include "Cube.h"
#include "ErrorExpectations.h"
#include "FailureText.h"
#include "FootprintText.h"
#include "Geometries.h"
#include "IException.h"
#include "ImageOverlap.h"
#include "ImageOverlapSet.h"
#include "KilledPartWay.h"
#include "PolygonTools.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "QtPrinting.h"
#include "SerialNumberList.h"
#include "SmallFileSystem.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;
using geos::geom::MultiPolygon;

namespace {
  // The polygon stays text so that one case can be parsed more than once: the search gets its own
  // geometries and expectPartition reads fresh ones, which the search cannot have changed.
  struct Footprint {
    QString serialNumber;
    std::string wkt;
  };
  using Footprints = std::vector<Footprint>;

  // x and y give the lower left corner, and the ring runs counter-clockwise back to its start:
  // square(5, 5, 10) gives 5 5, 15 5, 15 15, 5 15, 5 5.
  std::string square(double x, double y, double size) {
    std::ostringstream text;
    // Seventeen significant digits bring a double back unchanged from text. With the stream's
    // default of six, squares set 1e-11 apart would be read as touching.
    text.precision(17);
    text << "MULTIPOLYGON (((" << x << " " << y << ", " << x + size << " " << y << ", " << x + size
         << " " << y + size << ", " << x << " " << y + size << ", " << x << " " << y << ")))";
    return text.str();
  }

  //! The footprints as the set is given them: serial numbers and polygons (the caller's).
  struct Given {
    // Fills three vectors index by index, so entry i of each belongs to footprint i. The raw
    // pointers stay good while owned grows, because moving a unique_ptr does not move the polygon
    // it points to.
    explicit Given(const Footprints &footprints) {
      for (const Footprint &f : footprints) {
        serialNumbers.push_back(f.serialNumber);
        owned.push_back(read<MultiPolygon>(f.wkt));
        polygons.push_back(owned.back().get());
      }
    }
    std::vector<QString> serialNumbers;
    // Owns what polygons points to, so a Given has to outlive the search that is handed its
    // pointers.
    std::vector<std::unique_ptr<MultiPolygon>> owned;
    std::vector<MultiPolygon *> polygons;
  };

  // Keeps the order in which the area holds its serial numbers. Some tests rely on that order, so
  // a caller for whom it does not matter sorts the result itself.
  QStringList serialNumbersOf(const ImageOverlap &area) {
    QStringList serialNumbers;
    for (int i = 0; i < area.Size(); ++i) {
      serialNumbers << area[i];
    }
    return serialNumbers;
  }

  /**
   * The areas are disjoint, together cover the footprints' union and each
   * carries exactly the serial numbers of the footprints that cover it.
   */
  void expectPartition(ImageOverlapSet &set, const Footprints &footprints) {
    // Needs at least one footprint, since the union starts from the first, and a set whose entries
    // are still there: after WriteImageOverlaps they are null. An ASSERT in here ends only this
    // helper, not the test that called it.
    const Given given(footprints);
    std::unique_ptr<geos::geom::Geometry> all = given.owned.front()->clone();
    for (const auto &polygon : given.owned) {
      all = all->Union(polygon.get());
    }
    // The areas' sum is held against the union's area. For squares of 10 at (0, 0) and (5, 5) the
    // areas are 75, 75 and 25, and the union is 100 + 100 - 25 = 175. A lost area makes the sum
    // too small, and one counted twice makes it too large.
    double total = 0.0;
    for (int i = 0; i < set.Size(); ++i) {
      const ImageOverlap &area = *set[i];
      ASSERT_TRUE(area.Polygon()->isValid()) << area.Polygon()->toString();
      total += area.Polygon()->getArea();
      // One point can speak for the whole area because no footprint's edge should run through an
      // area's inside. An interior point also keeps clear of the boundary, where neighbouring
      // footprints would both claim it.
      const std::unique_ptr<geos::geom::Point> inside(area.Polygon()->getInteriorPoint());
      QStringList covering;
      for (std::size_t f = 0; f < footprints.size(); ++f) {
        if (given.owned[f]->covers(inside.get())) {
          covering << footprints[f].serialNumber;
        }
      }
      // Which footprints cover the area matters here, not the order they were added in, so both
      // lists are sorted before they are compared.
      QStringList held = serialNumbersOf(area);
      held.sort();
      covering.sort();
      EXPECT_EQ(covering, held) << area.Polygon()->toString();
      for (int j = i + 1; j < set.Size(); ++j) {
        // Neighbouring areas share edges, so their intersection need not be empty; only its area
        // has to vanish, give or take rounding.
        EXPECT_LT(area.Polygon()->intersection(set[j]->Polygon())->getArea(), 1e-9) << i << ", " << j;
      }
    }
    EXPECT_NEAR(all->getArea(), total, 1e-9);
  }

  //! Every area's serial numbers, in order, and its polygon as WKT.
  std::vector<std::pair<QStringList, std::string>> areasOf(ImageOverlapSet &set) {
    std::vector<std::pair<QStringList, std::string>> areas;
    for (int i = 0; i < set.Size(); ++i) {
      // Comparing the text makes the test strict: the same shape begun at another vertex counts as
      // different. The areas must be read before the set is written, as writing releases them.
      areas.emplace_back(serialNumbersOf(*set[i]), set[i]->Polygon()->toString());
    }
    return areas;
  }

  /**
   * Overlapping quadrilaterals on a jittered grid, each meeting about eight
   * others; with steps above 1, each edge carries that many vertices, as
   * traced footprints do (which despiking takes for spikes).
   */
  Footprints jitteredGrid(int columns, int rows, unsigned seed, int steps = 1) {
    // Cells are 1.5 apart and 2.2 wide, and each coordinate moves by at most 0.3. Direct
    // neighbours therefore still overlap by at least 2.2 - 1.5 - 0.6 = 0.1, while cells two apart
    // keep a gap of at least 3.0 - 2.2 - 0.6 = 0.2. An inner cell thus meets its eight neighbours
    // and no others.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    Footprints footprints;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        const double x = 10.0 + c * 1.5;
        const double y = -20.0 + r * 1.5;
        std::ostringstream text;
        text.precision(17);
        // Values in braces are evaluated from left to right, so the random numbers go to the
        // corners in a fixed order and a seed gives the same grid each time. Function arguments
        // would not promise that order.
        const double corners[4][2] = {{x + jitter(random), y + jitter(random)},
                                      {x + 2.2 + jitter(random), y + jitter(random)},
                                      {x + 2.2 + jitter(random), y + 2.2 + jitter(random)},
                                      {x + jitter(random), y + 2.2 + jitter(random)}};
        text << "MULTIPOLYGON (((";
        for (int k = 0; k < 4; ++k) {
          const double *from = corners[k];
          const double *to = corners[(k + 1) % 4];
          for (int t = 0; t < steps; ++t) {
            // f runs from 0 up to but not including 1, because the edge's end is the next edge's
            // first vertex. With 9 steps it takes 0, 1/9 and so on to 8/9, which gives 4 * 9 = 36
            // vertices without a duplicate.
            const double f = double(t) / steps;
            // The separator is left out only for the very first vertex, where k and t are both 0.
            text << (k || t ? ", " : "") << from[0] + f * (to[0] - from[0]) << " "
                 << from[1] + f * (to[1] - from[1]);
          }
        }
        // A ring must end exactly where it began. The first vertex was written with f = 0, which
        // leaves the corner's value unchanged, so the corner printed again matches it digit for
        // digit.
        text << ", " << corners[0][0] << " " << corners[0][1] << ")))";
        footprints.push_back({QString("IMAGE/%1").arg(r * columns + c), text.str()});
      }
    }
    return footprints;
  }

  //! A square whose hole crosses its edge: GEOS refuses to intersect it.
  const char Broken[] = "MULTIPOLYGON (((0 0, 10 0, 10 10, 0 10, 0 0), (5 5, 15 5, 15 6, 5 6, 5 5)))";

  class ImageOverlapSetTest : public ::testing::Test {
    protected:
      // The parsed polygons are freed on return while the tests go on to read the set, so the set
      // must not depend on the caller's polygons after the search.
      void search(ImageOverlapSet &set, const Footprints &footprints) {
        Given given(footprints);
        set.FindImageOverlaps(given.serialNumbers, given.polygons);
      }

      //! A cube of the test satellite's camera whose stored footprint is the text.
      QString footprintCube(const QString &name, const QByteArray &footprint) {
        // The running number keeps paths apart when a test uses a name twice: the first A.cub
        // becomes 1-A.cub, and a later one gets a higher number instead of the same file.
        const QString path = m_folder.filePath(QString::number(++m_cubes) + "-" + name);
        Cube cube;
        cube.setDimensions(2, 2, 1);
        cube.create(path);
        PvlGroup instrument("Instrument");
        instrument += PvlKeyword("SpacecraftName", "TESTSAT");
        instrument += PvlKeyword("InstrumentId", "FRAMER");
        instrument += PvlKeyword("TargetName", "Mars");
        cube.putGroup(instrument);
        // The footprint is stored through the path, not through this object, so the cube is closed
        // first.
        cube.close();
        // Empty text leaves the cube without a footprint, which is how a test gets an image whose
        // footprint is missing.
        if (!footprint.isEmpty()) {
          storeFootprint(path, footprint);
        }
        return path;
      }

      //! A list of cubes, one per footprint, named after their serial numbers.
      SerialNumberList listOf(const Footprints &footprints) {
        SerialNumberList list(false);
        for (const Footprint &f : footprints) {
          // A serial number such as IMAGE/3 would otherwise name a folder that does not exist; the
          // file is called IMAGE_3.cub.
          const QString name = QString(f.serialNumber).replace('/', '_') + ".cub";
          list.add(f.serialNumber, footprintCube(name, QByteArray::fromStdString(f.wkt)));
        }
        return list;
      }

      TemporaryFolder m_folder;
      int m_cubes = 0;
  };

  //! The failure records themselves, as the search makes them.
  class RecordingSet : public ImageOverlapSet {
    public:
      // Continues on errors, so that HandleError adds its record and returns. The using
      // declaration lets a test call it directly with indices of its own choice.
      RecordingSet() : ImageOverlapSet(true) {}
      using ImageOverlapSet::HandleError;
  };
}

TEST_F(ImageOverlapSetTest, FootprintsArePartitionedByTheImagesThatCoverThem) {
  // The counts follow from who covers what. Three squares that all overlap give 7 areas: three
  // covered by one image, three by two and one by all. In the sliver case the shared strip is
  // 0.00001 wide and 10 high; its area of 0.0001 is far above the tolerance of the partition
  // check, so losing it would show.
  const struct {
    const char *name;
    Footprints footprints;
    int areas;
  } cases[] = {
      {"identical", {{"A", square(0, 0, 10)}, {"B", square(0, 0, 10)}}, 1},
      {"nested", {{"A", square(0, 0, 10)}, {"B", square(2, 2, 4)}}, 2},
      {"nested the other way", {{"A", square(2, 2, 4)}, {"B", square(0, 0, 10)}}, 2},
      {"partial", {{"A", square(0, 0, 10)}, {"B", square(5, 5, 10)}}, 3},
      {"three-way", {{"A", square(0, 0, 10)}, {"B", square(5, 0, 10)}, {"C", square(2.5, 5, 10)}}, 7},
      {"disjoint", {{"A", square(0, 0, 10)}, {"B", square(20, 0, 10)}}, 2},
      {"sliver", {{"A", square(0, 0, 10)}, {"B", square(9.99999, 0, 10)}}, 3},
      {"identical and partial", {{"A", square(0, 0, 10)}, {"B", square(0, 0, 10)}, {"C", square(5, 5, 10)}}, 3},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ImageOverlapSet set;
    search(set, c.footprints);
    EXPECT_EQ(c.areas, set.Size());
    expectPartition(set, c.footprints);
    EXPECT_TRUE(set.Errors().empty());
  }
}

TEST_F(ImageOverlapSetTest, AreasAreFoundBySerialNumber) {
  ImageOverlapSet set;
  // A and B overlap, so A appears in two areas, its own remainder and the shared corner. C touches
  // neither and keeps a single area.
  search(set, {{"A", square(0, 0, 10)}, {"B", square(5, 5, 10)}, {"C", square(30, 0, 1)}});
  const std::vector<ImageOverlap *> withA = set["A"];
  ASSERT_EQ(2u, withA.size());
  for (const ImageOverlap *area : withA) {
    EXPECT_TRUE(serialNumbersOf(*area).contains("A"));
  }
  EXPECT_EQ(1u, set["C"].size());
  EXPECT_TRUE(set["D"].empty());
  // Size() is one past the last valid index, the nearest value that has to be refused.
  expectError([&] { set[set.Size()]; }, IException::ProgrammerError,
              "Overlap index [" + QString::number(set.Size()) + "] is out of range");
}

/**
 * The jittered grid in a random order, with some footprints repeated
 * exactly, squares inside others, squares that share whole edges with a
 * neighbour or come within 1e-11 of it, slivers without area and empty
 * footprints among them: every path of a pair in one set.
 */
Footprints mixedFootprints(unsigned seed) {
  std::mt19937 random(seed);
  Footprints footprints = jitteredGrid(5, 4, seed);
  // The upper limit is fixed before anything is added, so only the 20 grid footprints can be
  // picked for repeating, never one of the extras.
  std::uniform_int_distribution<int> pick(0, int(footprints.size()) - 1);
  std::uniform_real_distribution<double> place(11.0, 16.0);
  int made = 0;
  // The counter gives each extra a serial number of its own, so a repeated polygon still stands
  // for a different image. The text passed in may lie inside the vector itself; the braces copy it
  // before push_back can move the elements.
  const auto add = [&footprints, &made](const std::string &wkt) {
    footprints.push_back({QString("EXTRA/%1").arg(made++), wkt});
  };
  for (int i = 0; i < 3; ++i) add(footprints[std::size_t(pick(random))].wkt);
  for (int i = 0; i < 3; ++i) {
    // The first two squares share the edge at x + 0.4, the third starts 1e-11 beyond the second,
    // and the last lies inside the first, from x + 0.1 to x + 0.2.
    const double x = place(random), y = place(random) - 25.0;
    add(square(x, y, 0.4));
    add(square(x + 0.4, y, 0.4));
    add(square(x + 0.8 + 1e-11, y, 0.4));
    add(square(x + 0.1, y + 0.1, 0.1));
  }
  add(square(place(random), place(random) - 25.0, 1e-8));
  add("MULTIPOLYGON EMPTY");
  // Shuffled by the same generator, so the order too depends on the seed alone. The order decides
  // which footprint of a pair comes first.
  std::shuffle(footprints.begin(), footprints.end(), random);
  return footprints;
}

// The indexed search against every pair through the overlay: the same areas
// (serial numbers in order, polygons vertex for vertex) in the same order,
// and the same failure records.
TEST_F(ImageOverlapSetTest, TheEnvelopeTestKeepsThePlainSearchsAreasAndOrder) {
  const struct {
    const char *kind;
    unsigned seed;
  } cases[] = {{"grid", 1}, {"grid", 2}, {"traced grid", 7}, {"traced grid", 8},
               {"mixed", 3}, {"mixed", 4}, {"mixed", 5}, {"mixed", 6}};
  for (const auto &row : cases) {
    SCOPED_TRACE(std::string(row.kind) + " " + std::to_string(row.seed));
    const Footprints footprints =
        std::string(row.kind) == "grid"          ? jitteredGrid(6, 5, row.seed)
        : std::string(row.kind) == "traced grid" ? jitteredGrid(6, 5, row.seed, 9)
                                                 : mixedFootprints(row.seed);
    ImageOverlapSet plain(true);
    // Must be set before the search. The set called fast keeps the default, so this also checks
    // that the envelope test is on unless turned off.
    plain.UseEnvelopeTest(false);
    search(plain, footprints);
    ImageOverlapSet fast(true);
    search(fast, footprints);
    // Both grid kinds start from 6 * 5 = 30 footprints, so more than 30 areas shows that
    // footprints were really split. Two empty results would otherwise agree as well.
    ASSERT_GT(plain.Size(), 30);
    EXPECT_EQ(areasOf(plain), areasOf(fast));
    ASSERT_EQ(plain.Errors().size(), fast.Errors().size());
    for (std::size_t e = 0; e < plain.Errors().size(); ++e) {
      std::ostringstream expected, found;
      // The records are compared as printed text, which takes in keyword names, values and their
      // order at once.
      expected << plain.Errors()[e];
      found << fast.Errors()[e];
      EXPECT_EQ(expected.str(), found.str());
    }
    // The mixed sets contain an empty footprint and one of almost no area, so they are held only
    // to agreement with the plain search.
    if (std::string(row.kind) != "mixed") {
      expectPartition(fast, footprints);
    }
  }
}

TEST_F(ImageOverlapSetTest, VectorsOfUnequalLengthAreRefused) {
  ImageOverlapSet set;
  const std::unique_ptr<MultiPolygon> polygon = read<MultiPolygon>(square(0, 0, 1));
  // Two serial numbers against one polygon. The refusal has to come before any area is added, as
  // the size checked next shows.
  expectError([&] { set.FindImageOverlaps({"A", "B"}, {polygon.get()}); }, IException::ProgrammerError,
              "Invalid argument sizes. Sizes must match.");
  EXPECT_EQ(0, set.Size());
}

TEST_F(ImageOverlapSetTest, AFailedIntersectionIsRecordedAndTheAreasRemovedByTheirSizes) {
  // Against the broken square's 90, a square of 4 is dropped alone, while one of 7 * 7 = 49 counts
  // as alike and both go. The record lists the pair's second area first, and its description
  // counts in that order: in the first case "the first polygon" is B, and A is left.
  const struct {
    const char *name;
    Footprints footprints;
    const char *description;
    QStringList left;
  } cases[] = {
      // The broken square counts 90 square degrees (its hole's 10 taken off).
      {"the smaller second", {{"A", Broken}, {"B", square(9, 4, 2)}}, " The first polygon will be removed.", {"A"}},
      {"the smaller first", {{"A", square(9, 4, 2)}, {"B", Broken}}, " The second polygon will be removed.", {"B"}},
      {"alike", {{"A", Broken}, {"B", square(4, 2, 7)}},
       " Both polygons will be removed to prevent the possibility of double counted areas.", {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ImageOverlapSet set(true);
    search(set, c.footprints);
    QStringList left;
    for (int i = 0; i < set.Size(); ++i) {
      left << serialNumbersOf(*set[i]);
    }
    EXPECT_EQ(c.left, left);
    // Stops the test here if there is no record, since front() on an empty list is undefined.
    ASSERT_EQ(1u, set.Errors().size());
    const PvlGroup &error = set.Errors().front();
    EXPECT_EQ("ImageOverlapError", error.name());
    // The second area of the pair is named first.
    QStringList names;
    for (const PvlKeyword &keyword : error) {
      names << keyword.name();
    }
    EXPECT_EQ(QStringList({"PolySerialNumbers", "Polygon", "PolySerialNumbers", "Polygon", "Error", "Description"}),
              names);
    EXPECT_EQ("B", error["PolySerialNumbers"][0]);
    EXPECT_TRUE(error["Error"][0].contains("Intersect operation failed")) << error["Error"][0].toStdString();
    EXPECT_EQ(QString("Intersection of overlaps failed.") + c.description, error["Description"][0]);
  }
}

TEST_F(ImageOverlapSetTest, RecordAndRaiseRaisesTheFailureAndKeepsTheRecords) {
  // With false the failure is thrown to the caller instead of being passed over. The set lives
  // outside the lambda so that its records and areas can still be looked at afterwards.
  ImageOverlapSet set(false);
  const QString failure = failureOf([&] { search(set, {{"A", Broken}, {"B", square(4, 2, 7)}}); });
  EXPECT_TRUE(failure.contains("Intersect operation failed")) << failure.toStdString();
  // The failure's own group, and the pair step's, which raised it again.
  ASSERT_EQ(2u, set.Errors().size());
  EXPECT_EQ("Unable to find overlap.", set.Errors()[1]["Description"][0]);
  // The search stopped at the failure, before removing anything.
  EXPECT_EQ(2, set.Size());
}

TEST_F(ImageOverlapSetTest, OverlapFilesAreWrittenRecordAfterRecord) {
  const QString path = m_folder.filePath("overlaps.lis");
  ImageOverlapSet set;
  search(set, {{"A", square(0, 0, 10)}, {"B", square(5, 5, 10)}});
  ASSERT_EQ(3, set.Size());
  // The expected text has to be built before the set is written, because writing turns the entries
  // into null pointers.
  std::string expected;
  for (int i = 0; i < set.Size(); ++i) {
    std::ostringstream record;
    const_cast<ImageOverlap *>(set[i])->Write(record);
    // The line feed stands between records, not after them: three records take two.
    // ReadImageOverlaps relies on this, as it takes a final line feed for the start of another
    // record.
    expected += (i ? "\n" : "") + record.str();
  }
  set.WriteImageOverlaps(path);
  EXPECT_EQ(QByteArray::fromStdString(expected), contentsOf(path));
  EXPECT_FALSE(contentsOf(path).endsWith('\n'));
  // Written areas are released; the entries stay.
  EXPECT_EQ(3, set.Size());
  EXPECT_EQ(nullptr, set[0]);
  // Written once, a set writes nothing more and leaves the file as it is.
  set.WriteImageOverlaps(path);
  EXPECT_EQ(QByteArray::fromStdString(expected), contentsOf(path));

  // Another set's file begins with its own first record.
  const QString other = m_folder.filePath("other.lis");
  ImageOverlapSet second;
  search(second, {{"C", square(0, 0, 1)}});
  second.WriteImageOverlaps(other);
  // The serial number is the file's first byte. A separator carried over from the set written
  // before would put a line feed in front of it.
  EXPECT_TRUE(contentsOf(other).startsWith("C\n01")) << contentsOf(other).toStdString();

  ImageOverlapSet empty;
  expectError([&] { empty.WriteImageOverlaps(path); }, IException::UserError, "No overlaps were found.");
  ImageOverlapSet unwritable;
  search(unwritable, {{"C", square(0, 0, 1)}});
  // The folder "missing" is never made, so the list cannot be created there.
  const QString nowhere = m_folder.filePath("missing/overlaps.lis");
  const QString failure = failureOf([&] { unwritable.WriteImageOverlaps(nowhere); });
  EXPECT_TRUE(failure.startsWith("**I/O ERROR** Unable to write the image overlap list to [" +
                                 nowhere + "]."))
      << failure.toStdString();
}

// A list written over an older one on a full disk, or killed part-way (in
// the plain and the threaded search alike), leaves the older list whole.
TEST_F(ImageOverlapSetTest, AWriteThatCannotFinishKeepsTheOldList) {
  SmallFileSystem disk(256);
  // Where the small file system cannot be mounted the test is skipped with the reason, not failed.
  if (!disk.mounted()) GTEST_SKIP() << disk.whyNot();
  const Footprints footprints = jitteredGrid(7, 6, 3);
  const QString path = disk.filePath("overlaps.lis");
  {
    ImageOverlapSet set;
    search(set, {{"A", square(0, 0, 10)}, {"B", square(5, 5, 10)}});
    set.WriteImageOverlaps(path);
  }
  const QByteArray old = contentsOf(path);
  ASSERT_FALSE(old.isEmpty());

  // Takes up the room on the disk after the old list is in place, so that the longer list of the
  // 42 grid footprints no longer fits.
  disk.fill("ballast", 512);
  ImageOverlapSet plain;
  search(plain, footprints);
  const QString failure = failureOf([&] { plain.WriteImageOverlaps(path); });
  EXPECT_TRUE(failure.startsWith("**I/O ERROR** Unable to write the image overlap list to [" +
                                 path + "]."))
      << failure.toStdString();
  // The reason names the list too, not the new file it was written into, which is gone.
  EXPECT_TRUE(failure.contains("[" + path + "] failed")) << failure.toStdString();
  EXPECT_FALSE(failure.contains(".new-")) << failure.toStdString();
  EXPECT_EQ(old, contentsOf(path));
  // Only the ballast and the old list may be left; a half-written new file would turn up here.
  // QDir sorts by name, which fixes the order.
  EXPECT_EQ(QStringList({"ballast", "overlaps.lis"}), QDir(disk.path()).entryList(QDir::Files));
  // Gives the room back, so that the runs below are stopped by their file size limit and not by a
  // full disk.
  QFile::remove(disk.filePath("ballast"));

  Given given(footprints);
  // SIGXFSZ is the signal a process gets for writing past its file size limit. Getting it back
  // shows that the run died in the middle of writing, without a chance to clean up; had it
  // finished or thrown, the old list would prove nothing.
  EXPECT_EQ(SIGXFSZ, killedPartWay(2000, [&] {
              ImageOverlapSet threaded;
              threaded.FindImageOverlaps(given.serialNumbers, given.polygons, path);
            }));
  EXPECT_EQ(old, contentsOf(path));
  EXPECT_EQ(SIGXFSZ, killedPartWay(2000, [&] {
              ImageOverlapSet set;
              search(set, footprints);
              set.WriteImageOverlaps(path);
            }));
  EXPECT_EQ(old, contentsOf(path));

  ImageOverlapSet threaded;
  threaded.FindImageOverlaps(given.serialNumbers, given.polygons, path);
  // The same search without a limit does replace the list. This shows that the old one survived
  // because the runs were cut short, and that nothing they left behind stands in the way.
  EXPECT_GT(contentsOf(path).size(), old.size());
}

TEST_F(ImageOverlapSetTest, AFileReadIsWrittenBackByteForByteEvenOntoItself) {
  const QString path = m_folder.filePath("overlaps.lis");
  {
    ImageOverlapSet set;
    search(set, {{"A", square(0, 0, 10)}, {"B", square(5, 5, 10)}, {"C", square(2.5, 2.5, 4)}});
    set.WriteImageOverlaps(path);
  }
  const QByteArray original = contentsOf(path);
  ASSERT_FALSE(original.isEmpty());

  ImageOverlapSet read;
  read.ReadImageOverlaps(path);
  // Taken now because the later write onto the same path releases this set's areas; they are
  // compared with what is read back at the end.
  const auto areas = areasOf(read);
  // C lies inside A and reaches over the corner of B, which splits the three areas of A and B
  // further. The list thus also holds an area with three serial numbers.
  ASSERT_GT(read.Size(), 3);
  const QString copy = m_folder.filePath("copy.lis");
  ImageOverlapSet again;
  again.ReadImageOverlaps(path);
  again.WriteImageOverlaps(copy);
  EXPECT_EQ(original, contentsOf(copy));

  // Written onto the file it was read from, the set keeps the file whole.
  read.WriteImageOverlaps(path);
  EXPECT_EQ(original, contentsOf(path));
  ImageOverlapSet reread;
  reread.ReadImageOverlaps(path);
  EXPECT_EQ(areas, areasOf(reread));
}

TEST_F(ImageOverlapSetTest, AMalformedOrMissingFileIsNoListOfOverlaps) {
  const QString path = m_folder.filePath("overlaps.lis");
  {
    ImageOverlapSet set;
    search(set, {{"A", square(0, 0, 10)}, {"B", square(20, 0, 10)}});
    set.WriteImageOverlaps(path);
  }
  // A line feed after the last record starts a record that is not there.
  const QString trailing = m_folder.writeFile("trailing.lis", contentsOf(path) + "\n");
  // ZZ are not hexadecimal digits, so the polygon of the only record cannot be decoded.
  const QString damaged = m_folder.writeFile("damaged.lis", "A\n0106ZZ");
  const QString missing = m_folder.filePath("missing.lis");
  // Opening a FIFO would wait for a writer for ever.
  const QString fifo = m_folder.filePath("fifo.lis");
  ASSERT_EQ(0, ::mkfifo(QFile::encodeName(fifo).constData(), 0600));
  // Records read before the error stay in the set: the file with the extra line feed yields its
  // two good areas first. The others fail before a single area is complete.
  const struct {
    QString file;
    int kept;
  } cases[] = {{trailing, 2}, {damaged, 0}, {missing, 0}, {fifo, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    ImageOverlapSet set;
    const QString failure = failureOf([&] { set.ReadImageOverlaps(c.file); });
    EXPECT_TRUE(failure.startsWith("**ERROR** The overlap file [" + c.file +
                                   "] does not contain a valid list of image overlaps"))
        << failure.toStdString();
    EXPECT_EQ(c.kept, set.Size());
  }
}

TEST_F(ImageOverlapSetTest, AThreadedSearchWritesWhatThePlainSearchWrites) {
  const Footprints footprints = jitteredGrid(7, 6, 3);
  const QString plainFile = m_folder.filePath("plain.lis");
  {
    ImageOverlapSet plain;
    search(plain, footprints);
    plain.WriteImageOverlaps(plainFile);
  }
  const QString threadedFile = m_folder.filePath("threaded.lis");
  ImageOverlapSet threaded;
  // Serves both threaded searches below, so it has to live until the second has ended.
  Given given(footprints);
  threaded.FindImageOverlaps(given.serialNumbers, given.polygons, threadedFile);
  EXPECT_EQ(contentsOf(plainFile), contentsOf(threadedFile));
  // The threaded search leaves no entries at all, unlike WriteImageOverlaps, which keeps them as
  // null pointers. This is what lets the same set search again, since a set that holds areas is
  // refused.
  EXPECT_EQ(0, threaded.Size());

  // The set is ready for the next search.
  const QString again = m_folder.filePath("again.lis");
  threaded.FindImageOverlaps(given.serialNumbers, given.polygons, again);
  EXPECT_EQ(contentsOf(plainFile), contentsOf(again));
}

TEST_F(ImageOverlapSetTest, AThreadedSearchWithoutOverlapsWritesNothing) {
  const QString path = m_folder.filePath("overlaps.lis");
  ImageOverlapSet set;
  Given disjoint({{"A", square(0, 0, 10)}, {"B", square(20, 0, 10)}});
  expectError([&] { set.FindImageOverlaps(disjoint.serialNumbers, disjoint.polygons, path); },
              IException::UserError, "No overlaps were found.");
  // The failure is found without leaving a file, not even an empty one that could be taken for a
  // list.
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_EQ(0, set.Size());

  // An image inside another is an overlap, though the areas are as many as the images.
  Given nested({{"A", square(0, 0, 10)}, {"B", square(2, 2, 4)}});
  set.FindImageOverlaps(nested.serialNumbers, nested.polygons, path);
  ImageOverlapSet read;
  read.ReadImageOverlaps(path);
  ASSERT_EQ(2, read.Size());
  EXPECT_EQ(QStringList({"A"}), serialNumbersOf(*read[0]));
  // The inner square is the second area and names its own image before the one around it. The ring
  // that is left of A comes first.
  EXPECT_EQ(QStringList({"B", "A"}), serialNumbersOf(*read[1]));

  // A single image is written as it is.
  Given single({{"A", square(0, 0, 10)}});
  set.FindImageOverlaps(single.serialNumbers, single.polygons, path);
  EXPECT_TRUE(contentsOf(path).startsWith("A\n"));
}

TEST_F(ImageOverlapSetTest, AThreadedSearchRefusesASetThatHoldsAreas) {
  ImageOverlapSet set;
  search(set, {{"A", square(0, 0, 10)}});
  Given more({{"B", square(5, 5, 10)}});
  const QString path = m_folder.filePath("overlaps.lis");
  expectError([&] { set.FindImageOverlaps(more.serialNumbers, more.polygons, path); },
              IException::ProgrammerError,
              "FindImageOverlaps(std::vector<QString>,std::vector<MultiPolygon*>,QString) may not be "
              "called on an ImageOverlapSet which already contains overlaps.");
  // The refusal comes before any work: the set keeps its one area and no file is made.
  EXPECT_EQ(1, set.Size());
  EXPECT_FALSE(QFile::exists(path));
}

TEST_F(ImageOverlapSetTest, AThreadedSearchThatFailsEndsWithItsError) {
  // Overlapping pairs come first, so that areas are written before the failure.
  Footprints footprints = jitteredGrid(6, 4, 5);
  // These two lie at y of 0 and above while the grid stays below -13, so they meet only each
  // other. Their pair is the one that fails, after the grid's areas.
  footprints.push_back({"BROKEN", Broken});
  footprints.push_back({"WHOLE", square(4, 2, 7)});
  const QString path = m_folder.filePath("overlaps.lis");
  ImageOverlapSet set(false);
  Given given(footprints);
  const QString failure = failureOf([&] { set.FindImageOverlaps(given.serialNumbers, given.polygons, path); });
  EXPECT_TRUE(failure.contains("Intersect operation failed")) << failure.toStdString();
  EXPECT_EQ(2u, set.Errors().size());

  // The set can search again.
  Given pair({{"A", square(0, 0, 10)}, {"B", square(5, 5, 10)}});
  ImageOverlapSet fresh;
  fresh.FindImageOverlaps(pair.serialNumbers, pair.polygons, path);
  ImageOverlapSet read;
  read.ReadImageOverlaps(path);
  EXPECT_EQ(3, read.Size());
}

TEST_F(ImageOverlapSetTest, TheCubesOfAListArePartitionedByTheirStoredFootprints) {
  // Unlike the search over vectors, which keeps two disjoint squares as two areas, the search over
  // a list drops everything when nothing overlaps.
  const struct {
    const char *name;
    Footprints footprints;
    int areas;
  } cases[] = {
      {"partial", {{"A", square(0, 0, 10)}, {"B", square(5, 5, 10)}}, 3},
      // As many areas as images, and still an overlap: the set keeps it.
      {"nested", {{"A", square(0, 0, 10)}, {"B", square(2, 2, 4)}}, 2},
      // No overlap at all leaves no areas.
      {"disjoint", {{"A", square(0, 0, 10)}, {"B", square(20, 0, 10)}}, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    SerialNumberList list = listOf(c.footprints);
    ImageOverlapSet set;
    set.FindImageOverlaps(list);
    EXPECT_EQ(c.areas, set.Size());
    // An empty set cannot pass the partition check, because the union of the footprints still has
    // an area.
    if (c.areas > 0) {
      expectPartition(set, c.footprints);
    }
  }
}

TEST_F(ImageOverlapSetTest, ACubeThatCannotBeOpenedIsRecordedOrRaised) {
  SerialNumberList list = listOf({{"A", square(0, 0, 10)}, {"GONE", square(5, 5, 10)}, {"C", square(5, 0, 10)}});
  // The cube really exists first and is then deleted, so the list still knows its path and the
  // failure comes from opening the file.
  const QString gone = list.fileName("GONE");
  ASSERT_TRUE(QFile::remove(gone));

  ImageOverlapSet continuing(true);
  continuing.FindImageOverlaps(list);
  ASSERT_EQ(1u, continuing.Errors().size());
  const PvlGroup &error = continuing.Errors().front();
  EXPECT_EQ("Unable to open cube for serial number [GONE] filename [" + gone + "]",
            error["Description"][0]);
  // The cube never became an area, so the record has no serial numbers or polygon to name, only
  // the error and its description.
  EXPECT_FALSE(error.hasKeyword("PolySerialNumbers"));
  EXPECT_TRUE(error.hasKeyword("Error"));
  // The search went on without the lost cube: A and C are partitioned as if it had not been
  // listed.
  expectPartition(continuing, {{"A", square(0, 0, 10)}, {"C", square(5, 0, 10)}});

  ImageOverlapSet raising(false);
  // "no failure" is the text failureOf gives when nothing was thrown.
  EXPECT_NE("no failure", failureOf([&] { raising.FindImageOverlaps(list); }));
  EXPECT_EQ(1u, raising.Errors().size());
  // A came before the missing cube in the list, so its footprint was already in the set when the
  // search stopped.
  EXPECT_EQ(1, raising.Size());
}

TEST_F(ImageOverlapSetTest, AMissingOrInvalidFootprintEndsTheSearch) {
  // Continuing on errors makes no difference here: a cube that opens but has no usable footprint
  // ends the search in both modes, while one that cannot be opened may be passed over.
  for (bool continueOnError : {true, false}) {
    SCOPED_TRACE(continueOnError);
    SerialNumberList missing(false);
    missing.add("A", footprintCube("A.cub", QByteArray::fromStdString(square(0, 0, 10))));
    missing.add("NONE", footprintCube("none.cub", QByteArray()));
    ImageOverlapSet set(continueOnError);
    const QString failure = failureOf([&] { set.FindImageOverlaps(missing); });
    EXPECT_TRUE(failure.startsWith("**I/O ERROR** Unable to open Polygon [Footprint] in file [" +
                                   missing.fileName("NONE") + "]"))
        << failure.toStdString();
    EXPECT_EQ(1, set.Size());

    SerialNumberList invalid(false);
    // The dip to 5 -5 takes the ring across its own bottom edge near x = 6.67 and again near x =
    // 3.33, so the polygon is not valid.
    invalid.add("BOWTIE", footprintCube("bowtie.cub", "POLYGON ((0 0, 10 0, 10 10, 5 -5, 0 10, 0 0))"));
    ImageOverlapSet other(continueOnError);
    expectError([&] { other.FindImageOverlaps(invalid); }, IException::ProgrammerError,
                "The image [" + invalid.fileName("BOWTIE") + "] has an invalid footprint");
  }
}

TEST_F(ImageOverlapSetTest, ARecordOfAListNamesTheCubesFiles) {
  SerialNumberList list = listOf({{"A", square(0, 0, 10)}, {"B", square(5, 5, 10)}});
  RecordingSet set;
  set.FindImageOverlaps(list);
  ASSERT_EQ(3, set.Size());
  const auto names = [](const PvlGroup &group) {
    QStringList names;
    for (const PvlKeyword &keyword : group) {
      names << keyword.name();
    }
    return names;
  };
  IException cause(IException::UserError, "Cause", TAVI_FILEINFO);
  // Areas 2 and 0 are both named, each with serial numbers, files and polygon, before the error
  // and description: 2 * 3 + 2 = 8 keywords.
  set.HandleError(cause, &list, "With a cause", 2, 0);
  // The index -1 stands for no second area. Without an exception the record has no Error keyword,
  // and it leaves out the polygon as well.
  set.HandleError(&list, "Described", 1, -1);
  // An index beyond the areas names no area.
  set.HandleError(&list, "Beyond", 7, 0);
  ASSERT_EQ(3u, set.Errors().size());
  const PvlGroup &caused = set.Errors()[0];
  EXPECT_EQ(QStringList({"PolySerialNumbers", "FileNames", "Polygon", "PolySerialNumbers", "FileNames",
                         "Polygon", "Error", "Description"}),
            names(caused));
  // File names stand in the same order as the serial numbers, so equal positions belong to the
  // same image.
  EXPECT_EQ(list.fileName(caused["PolySerialNumbers"][0]), caused["FileNames"][0]);
  EXPECT_EQ(cause.toString(), caused["Error"][0]);
  EXPECT_EQ(QStringList({"PolySerialNumbers", "FileNames", "Description"}), names(set.Errors()[1]));
  EXPECT_EQ(QStringList({"Description"}), names(set.Errors()[2]));
}

TEST_F(ImageOverlapSetTest, AThreadedSearchOfAListWritesWhatThePlainSearchWrites) {
  const Footprints footprints = jitteredGrid(5, 4, 7);
  SerialNumberList list = listOf(footprints);
  const QString plainFile = m_folder.filePath("plain.lis");
  {
    ImageOverlapSet plain;
    plain.FindImageOverlaps(list);
    plain.WriteImageOverlaps(plainFile);
  }
  const QString threadedFile = m_folder.filePath("threaded.lis");
  ImageOverlapSet threaded;
  threaded.FindImageOverlaps(list, threadedFile);
  EXPECT_EQ(contentsOf(plainFile), contentsOf(threadedFile));
  // The set is empty again, so the next search with it fails for want of overlaps and not because
  // it holds areas.
  EXPECT_EQ(0, threaded.Size());

  SerialNumberList disjoint = listOf({{"D", square(0, 0, 1)}, {"E", square(50, 0, 1)}});
  const QString none = m_folder.filePath("none.lis");
  expectError([&] { threaded.FindImageOverlaps(disjoint, none); }, IException::UserError,
              "No overlaps were found.");
  EXPECT_FALSE(QFile::exists(none));

  ImageOverlapSet holding;
  SerialNumberList one = listOf({{"F", square(0, 0, 1)}});
  // A single cube has nothing to overlap with, yet its area is kept, and that is enough for the
  // threaded search to refuse the set.
  holding.FindImageOverlaps(one);
  expectError([&] { holding.FindImageOverlaps(list, none); }, IException::ProgrammerError,
              "FindImageOverlaps(SerialNumberList&,QString) may not be called on an "
              "ImageOverlapSet which already contains overlaps.");
}

TEST_F(ImageOverlapSetTest, ThinAreasWhereEdgesNearlyMeetAreKept) {
  // Three footprints of the overlap benchmark whose edges nearly meet: the
  // area only the first and the third cover is a sliver about 4 % as wide
  // as it is long, which the spike test takes for a spike.
  const QList<QByteArray> lines =
      contentsOf(TAVI_TEST_DATA_DIR "/footprint/sliver-footprints.wkt").trimmed().split('\n');
  // Trimming removes the final line feed, which would otherwise split off a fourth, empty line.
  ASSERT_EQ(3, lines.size());
  Footprints footprints;
  for (int i = 0; i < lines.size(); ++i) {
    footprints.push_back({QString::number(i), lines[i].toStdString()});
  }
  ImageOverlapSet set;
  search(set, footprints);
  expectPartition(set, footprints);
  // The serial numbers are the line numbers counted from 0, so "2" is the third footprint and the
  // sliver is the area held by "0" and "2" alone. Either order is accepted, as only its being
  // there matters.
  const std::vector<ImageOverlap *> third = set["2"];
  EXPECT_TRUE(std::any_of(third.begin(), third.end(), [](const ImageOverlap *area) {
    return serialNumbersOf(*area) == QStringList({"0", "2"}) || serialNumbersOf(*area) == QStringList({"2", "0"});
  }));
}
