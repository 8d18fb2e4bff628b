/*
 * Drives Strategy's geometry side through small PVL definitions built in memory. The first tests
 * import a footprint from text, a resource keyword or a cube, then check its area, point counts,
 * debug output and errors. The later ones run applyToIntersectedGeometry on resource lists, by
 * direct shape tests and by a GEOS tree of envelopes, and check who was applied to and who is left
 * active. The last test compares both methods with a step-by-step model over seeded random lists.
 * A selection changes the states of the resources it is given, so the tests build or copy a fresh
 * list for each run they compare.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <sstream>

#include <geos_c.h>

#include <QHash>

#include "Cube.h"
#include "ErrorExpectations.h"
#include "FootprintText.h"
#include "GisGeometry.h"
#include "GisTopology.h"
#include "IException.h"
#include "Pvl.h"
#include "PvlObject.h"
#include "Resource.h"
#include "Strategy.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  const QString Square = "POLYGON((0 0, 1 0, 1 1, 0 1, 0 0))";
  // The first and third edges cross at (0.5, 0.5), so this ring parses as a polygon but is not a
  // valid one. Tests use it wherever a geometry must be readable and still be refused.
  const QString Bowtie = "POLYGON((0 0, 1 1, 1 0, 0 1, 0 0))";
  // The unit square with a slight bulge on its lower edge: six points that
  // simplify to the square's five.
  const QString Bulged = "POLYGON((0 0, 0.5 0.001, 1 0, 1 1, 0 1, 0 0))";

  //! The unit square as hexadecimal little-endian WKB.
  QString squareWkb() {
    const QString zero = "0000000000000000";
    const QString one = "000000000000F03F";
    // The adjacent literals are joined by the compiler before the first plus, which then has a
    // QString on its right. After the header come ten numbers, x before y, for five points; the
    // fifth repeats the first to close the ring.
    return "01" "03000000" "01000000" "05000000" + zero + zero + one + zero + one + one +
           zero + one + zero + zero;
  }

  // Wraps the keyword lines in a complete Strategy object and parses it. Each line passed in must
  // end in a newline, since End_Object follows directly. The fixed Type and Name are what show up
  // as "Footprint:Finder" in debug lines and messages.
  PvlObject definition(const QString &keywords) {
    Pvl pvl;
    std::istringstream in(("Object = Strategy\n Name = Finder\n Type = Footprint\n" + keywords +
                           "End_Object\nEnd\n").toStdString());
    in >> pvl;
    // The object is returned by value, so it outlives the local Pvl it was found in.
    return pvl.findObject("Strategy");
  }

  // WKT of an axis-parallel rectangle from its lower left and upper right corners, with the first
  // point repeated to close the ring. For example, box(0, 0, 2, 2) gives POLYGON((0 0, 2 0, 2 2, 0
  // 2, 0 0)).
  QString box(double x0, double y0, double x1, double y1) {
    return QString("POLYGON((%1 %2, %3 %2, %3 %4, %1 %4, %1 %2))").arg(x0).arg(y0).arg(x1).arg(y1);
  }

  //! Records what it is applied to; fails on a resource named Fail.
  class Recorder : public Strategy {
    public:
      explicit Recorder(const PvlObject &def) : Strategy(def, ResourceList()) {}
      int apply(SharedResource &resource, const ResourceList &) override {
        // Throws before the name is recorded, so a refused resource does not show up in seen.
        if (resource->name() == "Fail") {
          throw IException(IException::UserError, "Refused", TAVI_FILEINFO);
        }
        seen.append(resource->name());
        // Ten rather than one keeps the sum of the results apart from the number of resources: two
        // applications total 20 but count as 2.
        return 10;
      }
      QStringList seen;
  };

  // An empty text leaves the resource without a geometry, which is not the same as giving it an
  // empty polygon.
  SharedResource withFootprint(const QString &name, const QString &wkt) {
    SharedResource r(new Resource(name));
    if (!wkt.isEmpty()) r->add(new GisGeometry(wkt, GisGeometry::WKT));
    return r;
  }

  // Writes each resource as its name and a sign, + for active and - for discarded, in list order,
  // so that one comparison covers the whole list.
  QStringList states(const ResourceList &list) {
    QStringList out;
    for (const SharedResource &r : list) out.append(r->name() + (r->isActive() ? "+" : "-"));
    return out;
  }
}

TEST(StrategyGeometry, ImportTakesTheTextFromTheDefinitionOrAResourceKeyword) {
  struct Case {
    QString keywords;
    QString footprint;  // the resource's Footprint keyword; empty for none
    bool imported;
    double area;
  };
  // The areas tell which text was taken: 1 is the square in the definition, 4 and 3 are boxes from
  // the resource's Footprint keyword. A keyword holding NULL counts as no text, so the
  // definition's square is used if there is one and nothing is imported otherwise. In the case
  // with arguments, Width is 3 and Height is 2, which makes a polygon of area 6.
  const Case cases[] = {
    {" GisGeometry = \"" + Square + "\"\n GisType = wkt\n", "", true, 1.0},
    {" GisGeometry = \"" + Square + "\"\n GisType = WKT\n GisGeometryKey = Footprint\n",
     box(0, 0, 2, 2), true, 4.0},
    {" GisGeometryRef = Footprint\n GisType = wkt\n", box(0, 0, 3, 1), true, 3.0},
    // The key overrules the reference.
    {" GisGeometryRef = Other\n GisGeometryKey = Footprint\n GisType = wkt\n", box(0, 0, 3, 1),
     true, 3.0},
    {" GisGeometry = \"" + Square + "\"\n GisType = wkt\n GisGeometryKey = Footprint\n", "NULL",
     true, 1.0},
    {" GisType = wkt\n GisGeometryKey = Footprint\n", "NULL", false, 0.0},
    {" GisGeometry = \"" + squareWkb() + "\"\n GisType = Wkb\n", "", true, 1.0},
    {" GisGeometry = \"POLYGON((0 0, %1 0, %1 %2, 0 %2, 0 0))\"\n GisType = wkt\n"
     " GisGeometryArgs = (Width, Height)\n", "", true, 6.0},
    // Tokens no resource fills become empty, which is no geometry.
    {" GisGeometry = \"%1\"\n GisType = wkt\n GisGeometryArgs = Missing\n", "", false, 0.0},
    {" GisGeometry = \"" + Bowtie + "\"\n GisType = wkt\n", "", false, 0.0},
    // Without any text the type is never asked for.
    {"", "", false, 0.0},
  };
  ResourceList globals;
  SharedResource global(new Resource("Global"));
  // Height exists in this global resource alone and Width in the resource itself, so the templated
  // polygon needs both places to be searched.
  global->add("Height", "2");
  globals << global;
  for (const Case &c : cases) {
    // The strategy gets no globals of its own; those that count here are passed to importGeometry
    // below.
    Strategy strategy(definition(c.keywords), ResourceList());
    SharedResource r(new Resource("R"));
    r->add("Width", "3");
    // Leaves the keyword out altogether instead of adding an empty one, so that "no such keyword"
    // is what gets tested.
    if (!c.footprint.isEmpty()) r->add("Footprint", c.footprint);
    EXPECT_EQ(strategy.importGeometry(r, globals), c.imported) << c.keywords.toStdString();
    EXPECT_EQ(r->hasGeometry(), c.imported) << c.keywords.toStdString();
    // Without an import there is no geometry to dereference, so the area is read after a
    // successful one only.
    if (c.imported) {
      EXPECT_DOUBLE_EQ(r->geometry()->area(), c.area) << c.keywords.toStdString();
    }
    // An import leaves the source keyword in place unless the definition asks for its removal, as
    // a later test does.
    EXPECT_EQ(r->exists("Footprint"), !c.footprint.isEmpty());
  }
}

TEST(StrategyGeometry, ImportingTakesACubesFootprint) {
  TemporaryFolder folder;
  const QString path = folder.filePath("image.cub");
  {
    // The cube is created and closed inside its own block, so the file is complete and released
    // before a footprint is stored in it.
    Cube cube;
    cube.setDimensions(3, 2, 1);
    cube.create(path);
    cube.close();
  }
  storeFootprint(path, box(0, 0, 5, 1).toLatin1());
  // With the type Cube the keyword's value is taken as the path of a file that holds the
  // footprint, not as geometry text. The 5 by 1 box stored above gives the area 5.
  Strategy strategy(definition(" GisGeometryKey = File\n GisType = Cube\n"), ResourceList());
  SharedResource r(new Resource("R"));
  r->add("File", path);
  EXPECT_TRUE(strategy.importGeometry(r, ResourceList()));
  EXPECT_DOUBLE_EQ(r->geometry()->area(), 5.0);
}

TEST(StrategyGeometry, TheSourceKeywordIsErasedBeforeTheGeometryIsChecked) {
  Strategy strategy(definition(" GisGeometryKey = Footprint\n GisType = wkt\n"
                               " RemoveGisKeywordAfterImport = true\n"),
                    ResourceList());
  // The crossed ring is refused, yet its keyword is already gone. After a failed import with this
  // option the text can no longer be read back from the resource.
  SharedResource bad(new Resource("Bad"));
  bad->add("Footprint", Bowtie);
  EXPECT_FALSE(strategy.importGeometry(bad, ResourceList()));
  EXPECT_FALSE(bad->exists("Footprint"));
  EXPECT_FALSE(bad->hasGeometry());

  SharedResource good(new Resource("Good"));
  good->add("Footprint", Square);
  EXPECT_TRUE(strategy.importGeometry(good, ResourceList()));
  EXPECT_FALSE(good->exists("Footprint"));
}

TEST(StrategyGeometry, SimplificationAndPointCountsWithTheirDebugLines) {
  // The expected values are kept as text because the import stores them as resource keywords: the
  // name found under GisGeometryPointsKey, and the same name with Original and Tolerance appended.
  struct Case {
    QString keywords;
    const char *points;
    const char *original;
    const char *tolerance;
    const char *output;
  };
  // The extra point lies 0.001 off the straight edge, far below the tolerances 0.5 and 0.25, so it
  // is dropped and six points become five. Without a tolerance all six stay and 0.0 is recorded.
  // In the last case Prefix holds Point, so the template "%1s" yields the same key, Points.
  const Case cases[] = {
    {" GisSimplifyTolerance = 0.5\n GisGeometryPointsKey = Points\n", "5", "6", "0.5",
     "  Footprint:Finder has a geometry with 5 points!\n"
     "  Geometry has been simplified/reduced from original 6 points.\n"},
    {" GisGeometryPointsKey = Points\n", "6", "6", "0.0",
     "  Footprint:Finder has a geometry with 6 points!\n"},
    // The tolerance and the key's name come from resource keywords.
    {" GisSimplifyToleranceKeyword = Tol\n GisGeometryPointsKey = \"%1s\"\n"
     " GisGeometryPointsKeyArgs = Prefix\n", "5", "6", "0.25",
     "  Footprint:Finder has a geometry with 5 points!\n"
     "  Geometry has been simplified/reduced from original 6 points.\n"},
  };
  for (const Case &c : cases) {
    Strategy strategy(definition(" Debug = true\n GisGeometry = \"" + Bulged +
                                 "\"\n GisType = wkt\n" + c.keywords),
                      ResourceList());
    SharedResource r(new Resource("R"));
    r->add("Tol", "0.25");
    r->add("Prefix", "Point");
    // Capturing spans the import alone, so output of the setup or of a failing expectation cannot
    // mix with the debug lines.
    testing::internal::CaptureStdout();
    bool imported = strategy.importGeometry(r, ResourceList());
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(imported);
    EXPECT_EQ(output, c.output);
    // Asked for in lower case although the key was given as Points: keyword lookup ignores case.
    EXPECT_EQ(r->value("points", ""), QString(c.points)) << c.keywords.toStdString();
    EXPECT_EQ(r->value("PointsOriginal", ""), QString(c.original));
    EXPECT_EQ(r->value("PointsTolerance", ""), QString(c.tolerance));
    EXPECT_EQ(r->geometry()->points(), QString(c.points).toInt());
  }

  // A type without any source of text is no error; the import returns false and says so in debug
  // mode.
  Strategy none(definition(" Debug = true\n GisType = wkt\n"), ResourceList());
  SharedResource r(new Resource("R"));
  testing::internal::CaptureStdout();
  EXPECT_FALSE(none.importGeometry(r, ResourceList()));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "  Footprint:Finder does not have a geometry!\n");
}

TEST(StrategyGeometry, ImportErrors) {
  // One resource serves all the failing imports, so the check after them shows that none left a
  // geometry behind.
  SharedResource r(new Resource("R"));
  // The missing type matters here because there is a text to read. With no text at all the same
  // omission passes quietly, as the last case of the import table shows.
  expectError([&] {
    Strategy(definition(" GisGeometry = \"" + Square + "\"\n"), ResourceList())
        .importGeometry(r, ResourceList());
  }, IException::ProgrammerError, "Keyword GisType does not exist!");
  expectError([&] {
    Strategy(definition(" GisGeometry = \"" + Square + "\"\n GisType = shapefile\n"),
             ResourceList()).importGeometry(r, ResourceList());
  }, IException::ProgrammerError, "Unknown GIS type given [None]");
  // A tolerance that is not a number makes the import fail; it is not treated as zero.
  EXPECT_THROW(Strategy(definition(" GisGeometry = \"" + Square + "\"\n GisType = wkt\n"
                                   " GisSimplifyTolerance = wide\n"),
                        ResourceList()).importGeometry(r, ResourceList()),
               IException);
  EXPECT_FALSE(r->hasGeometry());

  // A text nested too deep for GEOS's reader is refused before it reads it.
  QString deep;
  for (int i = 0; i < 40000; i++) deep += "GEOMETRYCOLLECTION (";
  // As many closing brackets as opening ones keep the text well formed, so the depth of 40000
  // against the limit of 1000 is what gets it refused.
  deep += "POINT (1 2)" + QString(40000, ')');
  r->add("Footprint", deep);
  expectError([&] {
    Strategy(definition(" GisGeometryKey = Footprint\n GisType = wkt\n"), ResourceList())
        .importGeometry(r, ResourceList());
  }, IException::UserError, "The WKT string nests geometries more than [1000] levels deep");
  EXPECT_FALSE(r->hasGeometry());
}

namespace {
  // Query: the square (0, 0) to (2, 2). A and F meet it; B lies far off;
  // C is a triangle whose box meets the query but whose shape does not; D
  // has no footprint; E meets it but is discarded from the start.
  ResourceList intersectionList() {
    // The slanted side of C runs along x + y = 4.5 with the triangle beyond it, while the query's
    // nearest corner (2, 2) reaches just 4. The envelope of C starts at 1.5 in both directions and
    // so overlaps the query.
    ResourceList list;
    list << withFootprint("A", box(1, 1, 3, 3)) << withFootprint("B", box(10, 10, 11, 11))
         << withFootprint("C", "POLYGON((1.5 3, 3 3, 3 1.5, 1.5 3))") << withFootprint("D", "")
         << withFootprint("E", box(0, 0, 1, 1)) << withFootprint("F", box(0.5, 0.5, 1.5, 1.5));
    // Index 4 is E. It would meet the query, so its absence from the results shows that discarded
    // resources are left out.
    list[4]->discard();
    return list;
  }
}

TEST(StrategyGeometry, IntersectionByDirectTestsOrByTheTreesEnvelopes) {
  struct Case {
    const char *method;
    QStringList applied;
    QStringList after;
  };
  // Without GisMethod the direct test is used. The tree compares envelopes and does not test the
  // shapes afterwards, which is why C is chosen there and not by the direct method.
  const Case cases[] = {
    {"", {"A", "F"}, {"A+", "B-", "C-", "D-", "E-", "F+"}},
    {" GisMethod = DIRECT\n", {"A", "F"}, {"A+", "B-", "C-", "D-", "E-", "F+"}},
    {" GisMethod = rtree\n", {"A", "C", "F"}, {"A+", "B-", "C+", "D-", "E-", "F+"}},
  };
  GisGeometry query(box(0, 0, 2, 2), GisGeometry::WKT);
  for (const Case &c : cases) {
    Recorder recorder(definition(c.method));
    // A fresh list for each case, because the call discards the resources that were not chosen and
    // a second run would start from fewer active ones.
    ResourceList list = intersectionList();
    EXPECT_EQ(recorder.applyToIntersectedGeometry(list, query, ResourceList()),
              10 * c.applied.size());
    // The tree may hand out its hits in another order than the list's, so the names are sorted
    // before they are compared.
    QStringList seen = recorder.seen;
    seen.sort();
    EXPECT_EQ(seen, c.applied) << c.method;
    EXPECT_EQ(states(list), c.after) << c.method;
    EXPECT_EQ(recorder.totalProcessed(), c.applied.size());
  }
}

TEST(StrategyGeometry, IntersectionDebugLinesOfBothMethods) {
  GisGeometry query(box(0, 0, 2, 2), GisGeometry::WKT);
  {
    // Six resources less the discarded E make 5; D is still counted though it has no footprint.
    // The last line prints the sum of what apply returned, not a count: A and F at 10 each give
    // 20.
    Recorder recorder(definition(" Debug = yes\n"));
    ResourceList list = intersectionList();
    testing::internal::CaptureStdout();
    recorder.applyToIntersectedGeometry(list, query, ResourceList());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Using direct Geom intersects for 5 geometries...\n"
              "Potential Intersections Found: 2\n"
              "Total valid Intersections Found: 20\n");
  }
  {
    // Room is made for all 5 active resources, but 4 have a valid geometry, since D has none. A, C
    // and F are hit, and at 10 each they give 30.
    Recorder recorder(definition(" Debug = yes\n GisMethod = rtree\n"));
    ResourceList list = intersectionList();
    testing::internal::CaptureStdout();
    recorder.applyToIntersectedGeometry(list, query, ResourceList());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Allocating 5 RTree geometries.\n"
              "GEOS RTree allocated 5 geometry entries.\n"
              "Valid Geometries found: 4 - running query...\n"
              "Potential Intersections Found: 3\n"
              "Total valid Intersections Found: 30\n");
  }
}

TEST(StrategyGeometry, TheTreeTakesListsOfNoneOrOneActiveResource) {
  GisGeometry query(box(0, 0, 2, 2), GisGeometry::WKT);
  Recorder recorder(definition(" GisMethod = rtree\n"));
  ResourceList empty;
  // With nothing to insert the call returns 0 instead of failing.
  EXPECT_EQ(recorder.applyToIntersectedGeometry(empty, query, ResourceList()), 0);
  ResourceList one;
  one << withFootprint("A", box(1, 1, 3, 3)) << withFootprint("Gone", box(0, 0, 1, 1));
  one[1]->discard();
  // The discarded second entry would meet the query too, so a total of 10 shows that A alone went
  // into the tree. The earlier call on the empty list added nothing to seen.
  EXPECT_EQ(recorder.applyToIntersectedGeometry(one, query, ResourceList()), 10);
  EXPECT_EQ(recorder.seen, QStringList({"A"}));
  EXPECT_EQ(states(one), QStringList({"A+", "Gone-"}));
}

TEST(StrategyGeometry, ABadQueryChangesNoStateAndAFailedApplyLeavesTheOthersDiscarded) {
  GisGeometry bad(Bowtie, GisGeometry::WKT);
  for (const char *method : {"", " GisMethod = rtree\n"}) {
    Recorder recorder(definition(method));
    ResourceList list = intersectionList();
    // The query is checked before any state is touched, so the list comes out as it went in, with
    // E the one discarded resource.
    expectError([&] { recorder.applyToIntersectedGeometry(list, bad, ResourceList()); },
                IException::ProgrammerError,
                "Footprint:FinderCannot apply RTree search to bad geometry.");
    EXPECT_EQ(states(list), QStringList({"A+", "B+", "C+", "D+", "E-", "F+"}));

    ResourceList failing = intersectionList();
    // The first resource, A, meets the query by both methods, so renaming it makes certain that
    // apply throws.
    failing[0]->setName("Fail");
    GisGeometry query(box(0, 0, 2, 2), GisGeometry::WKT);
    EXPECT_THROW(recorder.applyToIntersectedGeometry(failing, query, ResourceList()), IException);
    // All active resources are discarded before the first apply and the failure does not undo it.
    // The failing one shows + because it is activated just before its own apply. C and F are not
    // checked, as their state depends on how far the walk came.
    EXPECT_EQ(states(failing)[1], QString("B-")) << method;
    EXPECT_EQ(states(failing)[3], QString("D-")) << method;
    EXPECT_EQ(states(failing)[0], QString("Fail+")) << method;
  }
}

namespace {
  //! What one selection left behind: whom it applied to in which order, the states, the total.
  struct Outcome {
    QStringList applied;
    QStringList after;
    int total;
    // The model fills this with its number of candidates, the subject with totalProcessed(), so
    // the comparison also checks the strategy's own counter.
    int processed;
  };

  // The text in what is printed with a failure and names the size, seed and method, which is
  // enough to build the same list again.
  void expectSameOutcome(const Outcome &actual, const Outcome &expected, const std::string &what) {
    EXPECT_EQ(actual.applied, expected.applied) << what;
    EXPECT_EQ(actual.after, expected.after) << what;
    EXPECT_EQ(actual.total, expected.total) << what;
    EXPECT_EQ(actual.processed, expected.processed) << what;
  }

  /**
   * The selection as the resources' shared pointers give it, step by step:
   * the active list, each resource's footprint test (or the envelope
   * candidates of a tree filled and queried the same way), every active
   * resource discarded, the candidates activated and applied to in order.
   */
  Outcome plainSelection(ResourceList &list, const GisGeometry &query, bool direct) {
    // This recorder just supplies apply; the selection itself is spelled out below without the
    // strategy's help.
    Recorder recorder(definition(""));
    ResourceList active = Strategy::activeList(list);
    ResourceList candidates;
    if (direct) {
      for (const SharedResource &resource : active) {
        // The validity check comes first because a resource may have no geometry to dereference.
        if (resource->hasValidGeometry() && query.intersects(*resource->geometry())) {
          candidates.append(resource);
        }
      }
    }
    else {
      GEOSContextHandle_t context = GisTopology::instance()->context();
      // GEOS needs a node capacity greater than one, so lists of none or one active resource are
      // raised to 2.
      GEOSSTRtree *tree = GEOSSTRtree_create_r(context, std::max<size_t>(2, active.size()));
      for (int i = 0; i < active.size(); i++) {
        if (active[i]->hasValidGeometry()) {
          // The tree stores plain pointers to the elements of active. That list must not change
          // until the query is done, or the pointers would dangle; at() is used because it does
          // not detach the list as the non-const operator[] can.
          GEOSSTRtree_insert_r(context, tree, active[i]->geometry()->geometry(),
                               const_cast<SharedResource *>(&active.at(i)));
        }
      }
      // GEOS calls the callback for each entry whose envelope meets that of the query, with
      // candidates as the user data in which the hits are gathered.
      GEOSSTRtree_query_r(context, tree, query.geometry(), &Strategy::queryCallback, &candidates);
      GEOSSTRtree_destroy_r(context, tree);
    }
    // Comes after the candidates are gathered and before the first activation. Each candidate is
    // then activated right before its own apply, so those further on are still discarded at that
    // time.
    Strategy::deactivateList(active);
    int total = 0;
    for (SharedResource &resource : candidates) {
      resource->activate();
      total += recorder.apply(resource, ResourceList());
    }
    return Outcome{recorder.seen, states(list), total, candidates.size()};
  }

  // Runs the real selection and packs the result in the same form as the model. The recorder is
  // new for every call, so seen and totalProcessed() cover this run alone.
  Outcome selection(ResourceList &list, const GisGeometry &query, bool direct) {
    Recorder recorder(definition(direct ? "" : " GisMethod = rtree\n"));
    const int total = recorder.applyToIntersectedGeometry(list, query, ResourceList());
    return Outcome{recorder.seen, states(list), total, recorder.totalProcessed()};
  }

  /**
   * A list of the given size whose resources are drawn, by a fixed seed,
   * from every kind the selection tells apart: inside, across the edge of,
   * beside or far from the query, meeting it only by envelope, without a
   * footprint, with an invalid or an empty one, discarded, plain copies
   * sharing another's record with a state of their own, and the same
   * resource twice.
   */
  ResourceList mixedList(int size, unsigned seed) {
    // The standard fixes the sequence of mt19937 for a given seed, and plain remainders are used
    // instead of library distributions, whose results may differ between implementations. A seed
    // thus stands for one list.
    std::mt19937 random(seed);
    ResourceList list;
    for (int i = 0; i < size; i++) {
      const QString name = QString("R%1").arg(i);
      // Gives 0 to 19.5 in steps of a half, so boxes fall on all sides of a query that spans 2.6
      // to 10.
      const double x = double(random() % 40) / 2.0;
      const double y = double(random() % 40) / 2.0;
      // No footprint, an invalid one, an empty one, and one whose envelope
      // reaches the query's corner at (10, 10) while the triangle does not.
      const QString odd[] = {"", Bowtie, "POLYGON EMPTY",
                             "POLYGON((9.5 11, 11 11, 11 9.5, 9.5 11))"};
      const unsigned kind = random() % 10;
      SharedResource resource;
      // Kinds 0 to 3 are the indices of odd. The triangle's slanted side runs along x + y = 20.5,
      // just past the corner (10, 10), whose sum is 20.
      if (kind < 4) {
        resource = withFootprint(name, odd[kind]);
      }
      else if (kind == 4 && !list.isEmpty()) {
        resource = SharedResource(new Resource(*list[int(random() % list.size())]));
        resource->setName(name);
      }
      else if (kind == 5 && !list.isEmpty() && i % 2 == 1) {
        // The very same resource once more, state and all.
        list << list[int(random() % list.size())];
        // Skips the draw of a state below. Both entries are one object, so a discard here would
        // also change the earlier one.
        continue;
      }
      else {
        // Also taken for kinds 4 and 5 when their conditions fail, such as on a list that is still
        // empty. A box at x = 2 spans 2 to 2.75 and crosses the query's edge at 2.6, while one at
        // 1.5 ends at 2.25 and misses it.
        resource = withFootprint(name, box(x, y, x + 0.75, y + 0.75));
      }
      // About one in five is discarded. The other branch activates explicitly, so that a copied
      // resource has the state drawn for it and not that of its source.
      if (random() % 5 == 0) resource->discard();
      else resource->activate();
      list << resource;
    }
    return list;
  }

  //! A copy of each resource, a resource that comes twice copied once.
  ResourceList copies(const ResourceList &list) {
    // Keyed by the object's address, so two entries for one resource also share one copy. Separate
    // copies would let the states of the two entries drift apart, which cannot happen in the
    // original list.
    QHash<const Resource *, SharedResource> made;
    ResourceList out;
    for (const SharedResource &resource : list) {
      if (!made.contains(resource.data())) {
        made.insert(resource.data(), SharedResource(new Resource(*resource)));
      }
      out << made.value(resource.data());
    }
    return out;
  }
}

TEST(StrategyGeometry, TheSelectionEqualsThePlainWalkOverTheSharedPointers) {
  const GisGeometry query(box(2.6, 2.6, 10, 10), GisGeometry::WKT);
  for (const int size : {0, 1, 2, 7, 64, 2000}) {
    for (const unsigned seed : {1u, 2u, 3u}) {
      const ResourceList original = mixedList(size, seed);
      int chosen[2] = {0, 0};
      for (const bool direct : {true, false}) {
        // Model and subject get copies of their own, since whichever ran first would otherwise
        // hand its changed states to the other.
        ResourceList model = copies(original);
        ResourceList subject = copies(original);
        const std::string what = "size " + std::to_string(size) + ", seed " +
                                 std::to_string(seed) + (direct ? ", direct" : ", tree");
        const Outcome expected = plainSelection(model, query, direct);
        // The names are compared unsorted, so the strategy must also apply to its hits in the
        // model's order, for the tree as well.
        expectSameOutcome(selection(subject, query, direct), expected, what);
        chosen[direct ? 0 : 1] = expected.applied.size();
      }
      // Guards against a comparison that holds because nothing, or nearly everything, was chosen.
      // Small lists may well have no hit, so the largest alone is checked.
      if (size == 2000) {
        // Both methods choose some, and the tree's envelopes take more.
        EXPECT_GT(chosen[0], 0);
        EXPECT_LT(chosen[0], chosen[1]);
        EXPECT_LT(chosen[1], size / 2);
      }
    }
  }
}
