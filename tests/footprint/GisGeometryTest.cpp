/*
 * Exercises GisGeometry, the GisTopology gateway that holds the GEOS context behind it, and
 * GisBlob, which carries a footprint's text into and out of a cube. Geometries are built from
 * short texts whose areas, distances and vertex counts can be worked out by hand. Shapes are then
 * compared through GEOS rather than as strings, since the way coordinates are written may differ.
 * Operations that make a geometry hand back a raw pointer which the caller owns, so the tests put
 * each in a unique_ptr. The gateway is one shared instance, so a kept notice is looked at soon
 * after the validity check that caused it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QFile>

#include <geos_c.h>

#include "Cube.h"
#include "FailureText.h"
#include "FootprintText.h"
#include "GisBlob.h"
#include "GisGeometry.h"
#include "GisTopology.h"
#include "IException.h"
#include "IString.h"
#include "Pvl.h"
#include "QtPrinting.h"
#include "SpecialPixel.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // The three squares have an area of 100 each. This one and HalfSquare share the strip from x = 5
  // to x = 10, an area of 50; FarSquare begins 10 units beyond this one's right edge.
  const char Square[] = "POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0))";
  const char FarSquare[] = "POLYGON ((20 0, 30 0, 30 10, 20 10, 20 0))";
  const char HalfSquare[] = "POLYGON ((5 0, 15 0, 15 10, 5 10, 5 0))";
  //! A ring that crosses itself at (5, 5).
  const char Bowtie[] = "POLYGON ((0 0, 10 10, 10 0, 0 10, 0 0))";

  // Raises the reader's error if the text cannot be parsed, but a text that parses into an invalid
  // geometry, such as Bowtie, is returned like any other.
  GisGeometry wkt(const char *text) {
    return GisGeometry(text, GisGeometry::WKT);
  }

  //! Whether the geometry reads as the text does, without comparing texts.
  bool sameShape(const GisGeometry &geometry, const char *text) {
    const GisGeometry expected = wkt(text);
    // The exact comparison goes vertex by vertex in order, so a ring that starts at another corner
    // does not match. GEOS answers 1 for equal, 0 for different and 2 for a failure; testing for 1
    // keeps a failure from passing as a match.
    return GEOSEqualsExact_r(GisTopology::instance()->context(), geometry.geometry(),
                             expected.geometry(), 1e-12) == 1;
  }

  //! Every quiet answer of an operation that is given a geometry that is not valid.
  void expectQuietAnswers(const GisGeometry &subject, const GisGeometry &other) {
    // Both orders are tried, so the geometry that is not valid is once the receiver and once the
    // argument. A check made on the receiver alone would not be enough.
    for (const auto &pair : {std::make_pair(&subject, &other), std::make_pair(&other, &subject)}) {
      const GisGeometry &a = *pair.first;
      const GisGeometry &b = *pair.second;
      EXPECT_EQ(0.0, a.distance(b));
      EXPECT_FALSE(a.intersects(b));
      EXPECT_FALSE(a.contains(b));
      EXPECT_FALSE(a.disjoint(b));
      EXPECT_FALSE(a.overlaps(b));
      EXPECT_FALSE(a.equals(b));
      EXPECT_EQ(0.0, a.intersectRatio(b));
      const std::unique_ptr<GisGeometry> common(a.intersection(b));
      EXPECT_FALSE(common->isDefined());
      const std::unique_ptr<GisGeometry> both(a.g_union(b));
      EXPECT_FALSE(both->isDefined());
    }
    // From here on only the subject is asked, because the other geometry is a valid one in the
    // calls below and would give real measurements.
    EXPECT_TRUE(subject.isEmpty());
    EXPECT_EQ(0.0, subject.area());
    EXPECT_EQ(0.0, subject.length());
    EXPECT_EQ(0, subject.points());
    // All three results are made before the loop starts, and each is taken over by a unique_ptr in
    // its own turn. The results are objects that hold no geometry, not null pointers.
    for (GisGeometry *made : {subject.envelope(), subject.convexHull(), subject.centroid()}) {
      const std::unique_ptr<GisGeometry> shape(made);
      EXPECT_FALSE(shape->isDefined());
      EXPECT_EQ(GisGeometry::None, shape->type());
    }
    // Simplification differs from the operations above: with nothing to give, it returns a null
    // pointer, so callers must test the pointer before using it.
    EXPECT_EQ(nullptr, std::unique_ptr<GisGeometry>(subject.simplify(0.1)).get());
    // Starting from 0.0 shows that the failing call itself writes Null into both coordinates,
    // rather than leaving them as they were.
    double x = 0.0;
    double y = 0.0;
    EXPECT_FALSE(subject.centroid(x, y));
    EXPECT_EQ(Null, x);
    EXPECT_EQ(Null, y);
  }

  // GoogleTest constructs the fixture anew for each test, so each has its own folder and the fixed
  // name image.cub does not clash between tests.
  class GisGeometryTest : public ::testing::Test {
    protected:
      QString cubeWithFootprint(const QByteArray &bytes) const {
        const QString path = m_folder.filePath("image.cub");
        Cube cube;
        cube.setDimensions(3, 2, 1);
        cube.create(path);
        // The cube is closed before the footprint is stored, because storeFootprint works on the
        // file by its path.
        cube.close();
        storeFootprint(path, bytes);
        return path;
      }

      TemporaryFolder m_folder;
  };
}

TEST_F(GisGeometryTest, TheGatewayIsOneInstanceAndStartsAfreshAfterItsEnd) {
  GisTopology *first = GisTopology::instance();
  EXPECT_EQ(first, GisTopology::instance());
  // Ending the gateway twice in a row must do no harm. The pointer taken above is not used after
  // this; the gateway is fetched again through instance().
  GisTopology::dieAtExit();
  GisTopology::dieAtExit();
  // GEOS works again after being finished and started anew.
  const GisGeometry square = wkt(Square);
  EXPECT_EQ(100.0, square.area());
  const QString text = GisTopology::instance()->wkt(square.geometry());
  EXPECT_TRUE(sameShape(GisGeometry(text, GisGeometry::WKT), Square)) << (text).toStdString();
}

TEST_F(GisGeometryTest, TheGatewayReadsWritesClonesAndReleases) {
  GisTopology &topology = *GisTopology::instance();
  EXPECT_EQ(nullptr, topology.clone(nullptr));
  // A bare nullptr would fit several overloads of destroy, so each cast selects the one to be
  // tried. All of them must accept null.
  topology.destroy(static_cast<GEOSGeom_t *>(nullptr));
  topology.destroy(static_cast<const GEOSGeom_t *>(nullptr));
  topology.destroy(static_cast<const GEOSPrepGeom_t *>(nullptr));
  topology.destroy(static_cast<GEOSCoordSeq_t *>(nullptr));
  topology.destroy(static_cast<const char *>(nullptr));
  topology.destroy(static_cast<const unsigned char *>(nullptr));

  // This raw geometry belongs to the test until a writer is told to release it. The KeepGeometry
  // calls leave it usable; the last ReleaseGeometry call below ends its life, and it must not be
  // touched after that.
  GEOSGeom_t *geometry = topology.geomFromWKT(Square);
  const QString hex = topology.wkb(geometry, GisTopology::KeepGeometry);
  // Two-dimensional, little-endian, no spatial reference id: 01, type 3.
  EXPECT_TRUE(hex.startsWith("0103000000")) << (hex).toStdString();
  const QString text = topology.wkt(geometry, GisTopology::KeepGeometry);
  EXPECT_TRUE(sameShape(GisGeometry(text, GisGeometry::WKT), Square));
  // Released by the writer, the geometry's text still comes back.
  GEOSGeom_t *copy = topology.clone(geometry);
  // Releasing the copy must leave the original intact, which the next line relies on when it
  // writes the original.
  EXPECT_FALSE(topology.wkt(copy, GisTopology::ReleaseGeometry).isEmpty());
  EXPECT_FALSE(topology.wkb(geometry, GisTopology::ReleaseGeometry).isEmpty());

  const GisGeometry fromHex(hex, GisGeometry::WKB);
  EXPECT_EQ(GisGeometry::WKB, fromHex.type());
  EXPECT_TRUE(sameShape(fromHex, Square));
}

TEST_F(GisGeometryTest, GeosErrorsRaiseOnceWithTheirOwnText) {
  const QString failure = failureOf([] { wkt("POLYGON ((0 0, 10"); });
  EXPECT_TRUE(failure.startsWith("**PROGRAMMER ERROR** ParseException: ")) << (failure).toStdString();
  // A line break would mean a second error chained to the first, so its absence shows that the
  // failure was reported once.
  EXPECT_FALSE(failure.contains('\n')) << (failure).toStdString();
  // The error was raised; the next call does not raise it again.
  EXPECT_EQ(100.0, wkt(Square).area());

  // A long message arrives cut to at most 1,023 characters (GEOS itself
  // cuts its messages a character shorter before handing them on).
  const QString word(2000, 'X');
  const QString cut = failureOf([&] { GisGeometry(word, GisGeometry::WKT); });
  const QString prefix = "**PROGRAMMER ERROR** ";
  ASSERT_TRUE(cut.startsWith(prefix)) << (cut).toStdString();
  EXPECT_TRUE(cut.contains("ParseException: Unknown type: 'XXXX")) << cut.toStdString();
  const int length = cut.size() - prefix.size() - 1;  // the final full stop is the rendering's
  // The upper bound is the limit on the message; the lower one shows that the 2,000 letter word
  // was cut near that limit and not replaced by some shorter text.
  EXPECT_LE(length, 1023);
  EXPECT_GE(length, 1000);

  const QString empty = failureOf([] { GisGeometry("", GisGeometry::WKB); });
  EXPECT_TRUE(empty.startsWith("**PROGRAMMER ERROR** ")) << (empty).toStdString();
}

namespace {
  // GEOS takes plain function pointers as handlers, which cannot carry state of their own, so the
  // count lives at namespace scope and the test resets it before use.
  int foreignReports = 0;

  void foreignHandler(const char *, ...) {
    foreignReports++;
  }
}

TEST_F(GisGeometryTest, TheGatewaysContextIsItsOwnWhateverGeosGlobalContextDoes) {
  // Another part of the process starting and finishing GEOS's global
  // context, with handlers of its own, takes no report and no geometry
  // work away from the gateway.
  foreignReports = 0;
  // The same function serves as notice and error handler, so either kind of report straying to the
  // global context would be counted.
  initGEOS(foreignHandler, foreignHandler);
  const QString failure = failureOf([] { wkt("POLYGON ((0 0, 10"); });
  EXPECT_TRUE(failure.startsWith("**PROGRAMMER ERROR** ParseException: ")) << failure.toStdString();
  // The parse failure above tries the error path; this validity check tries the notice path, whose
  // text must arrive at the gateway.
  EXPECT_FALSE(wkt(Bowtie).isValid());
  EXPECT_TRUE(GisTopology::instance()->lastNotice().contains("Self-intersection"));
  finishGEOS();
  EXPECT_EQ(0, foreignReports);
  // Work goes on after finishGEOS, which shows that ending the global context leaves the gateway's
  // own context in use.
  EXPECT_EQ(100.0, wkt(Square).area());
  EXPECT_NE(nullptr, GisTopology::instance()->context());
}

TEST_F(GisGeometryTest, AnInvalidGeometryAnswersQuietlyAndSaysWhy) {
  // Reading succeeds although the ring crosses itself: being defined and being valid are separate
  // questions, and only the second is answered with no here.
  const GisGeometry bowtie = wkt(Bowtie);
  EXPECT_TRUE(bowtie.isDefined());
  EXPECT_FALSE(bowtie.isValid());
  EXPECT_TRUE(bowtie.isValidReason().startsWith("Self-intersection")) << (bowtie.isValidReason()).toStdString();
  // GEOS says why through a notice, which is kept, not raised.
  EXPECT_TRUE(GisTopology::instance()->lastNotice().contains("Self-intersection"))
      << (GisTopology::instance()->lastNotice()).toStdString();
  expectQuietAnswers(bowtie, wkt(Square));

  // Copies of an invalid geometry hold it all the same.
  const std::unique_ptr<GisGeometry> clone(bowtie.clone());
  const GisGeometry copy(bowtie);
  // The cast gives both list entries the type of a pointer to const; with two different pointer
  // types the list's type could not be deduced.
  for (const GisGeometry *made : {static_cast<const GisGeometry *>(clone.get()), &copy}) {
    EXPECT_TRUE(made->isDefined());
    EXPECT_EQ(GisGeometry::WKT, made->type());
    EXPECT_FALSE(made->isValid());
  }
}

TEST_F(GisGeometryTest, AMissingGeometryAnswersQuietly) {
  const GisGeometry missing;
  EXPECT_FALSE(missing.isDefined());
  EXPECT_FALSE(missing.isValid());
  EXPECT_EQ("Not defined!", missing.isValidReason());
  EXPECT_EQ(nullptr, missing.geometry());
  EXPECT_EQ(nullptr, missing.preparedGeometry());
  // The same answers are expected as for the bowtie, so callers need not tell a missing geometry
  // from an invalid one.
  expectQuietAnswers(missing, wkt(Square));
  const std::unique_ptr<GisGeometry> clone(missing.clone());
  EXPECT_FALSE(clone->isDefined());
  EXPECT_EQ(GisGeometry::None, clone->type());
  // Assignment keeps the tag of an undefined source.
  GisGeometry assigned = wkt(Square);
  // The target held a valid square tagged WKT, so the checks below show that assignment drops the
  // old geometry as well as the old tag.
  assigned = missing;
  EXPECT_FALSE(assigned.isDefined());
  EXPECT_EQ(GisGeometry::None, assigned.type());
}

TEST_F(GisGeometryTest, ValidGeometriesAreMeasuredComparedAndCombined) {
  const GisGeometry square = wkt(Square);
  const GisGeometry half = wkt(HalfSquare);
  const GisGeometry far = wkt(FarSquare);
  EXPECT_TRUE(square.isValid());
  EXPECT_EQ("Valid Geometry", square.isValidReason());
  EXPECT_FALSE(square.isEmpty());
  EXPECT_EQ(100.0, square.area());
  EXPECT_EQ(40.0, square.length());
  EXPECT_EQ(10.0, square.distance(far));
  // The closing vertex counts, so a square has 5 points. The three rings of the next case have 4,
  // 5 and 4 vertices, which makes 13.
  EXPECT_EQ(5, square.points());
  EXPECT_EQ(13, wkt("MULTIPOLYGON (((0 0, 1 0, 1 1, 0 0)), ((5 5, 6 5, 6 6, 5 6, 5 5)), "
                    "((8 8, 9 8, 8 9, 8 8)))").points());
  EXPECT_TRUE(square.intersects(half));
  EXPECT_TRUE(square.overlaps(half));
  EXPECT_FALSE(square.disjoint(half));
  EXPECT_TRUE(square.disjoint(far));
  EXPECT_FALSE(square.intersects(far));
  EXPECT_TRUE(square.contains(wkt("POINT (5 5)")));
  // The same square starting from the opposite corner: equals compares the area covered, where
  // sameShape would see different vertices.
  EXPECT_TRUE(square.equals(wkt("POLYGON ((10 10, 0 10, 0 0, 10 0, 10 10))")));
  EXPECT_EQ(1.0, square.intersectRatio(square));
  // The shared area of 50 over an area of 100 gives 0.5. The line further down has no area to
  // divide by, and the answer is 0.0 instead of a division by zero.
  EXPECT_EQ(0.5, square.intersectRatio(half));
  EXPECT_EQ(0.0, square.intersectRatio(far));
  EXPECT_EQ(0.0, wkt("LINESTRING (0 0, 10 10)").intersectRatio(square));

  const std::unique_ptr<GisGeometry> common(square.intersection(half));
  EXPECT_EQ(GisGeometry::GeosGis, common->type());
  EXPECT_EQ(50.0, common->area());
  const std::unique_ptr<GisGeometry> both(square.g_union(half));
  // The areas add up to 200, less the shared 50 that would otherwise count twice.
  EXPECT_EQ(150.0, both->area());
  const std::unique_ptr<GisGeometry> box(wkt("POLYGON ((0 0, 4 2, 0 4, 0 0))").envelope());
  EXPECT_TRUE(sameShape(*box, "POLYGON ((0 0, 4 0, 4 4, 0 4, 0 0))"));
  const std::unique_ptr<GisGeometry> hull(wkt("MULTIPOINT ((0 0), (4 0), (1 1), (0 4))").convexHull());
  // The point (1, 1) lies inside the triangle of the other three, whose area is 4 * 4 / 2 = 8.
  EXPECT_EQ(8.0, hull->area());
  const std::unique_ptr<GisGeometry> simple(
      wkt("LINESTRING (0 0, 1 0.01, 2 0, 3 0.01, 4 0)").simplify(0.1));
  ASSERT_NE(nullptr, simple);
  // The inner vertices stray at most 0.01 from the straight line, well within the tolerance of
  // 0.1, so only the two ends remain.
  EXPECT_EQ(2, simple->points());

  const std::unique_ptr<GisGeometry> center(square.centroid());
  EXPECT_TRUE(sameShape(*center, "POINT (5 5)"));
  double x = 0.0;
  double y = 0.0;
  EXPECT_TRUE(half.centroid(x, y));
  EXPECT_EQ(10.0, x);
  EXPECT_EQ(5.0, y);
  // An empty geometry is valid and has no centroid.
  EXPECT_FALSE(wkt("POLYGON EMPTY").centroid(x, y));
  // The coordinates still held 10 and 5 from the call before, so Null here was written by the call
  // that found no centroid.
  EXPECT_EQ(Null, x);
  EXPECT_EQ(Null, y);
  EXPECT_TRUE(wkt("POLYGON EMPTY").isEmpty());

  const GisGeometry point(3.5, -2.25);
  EXPECT_EQ(GisGeometry::GeosGis, point.type());
  EXPECT_NE(nullptr, point.preparedGeometry());
  EXPECT_TRUE(sameShape(point, "POINT (3.5 -2.25)"));
}

TEST_F(GisGeometryTest, TypesAreNamedAndUnknownTypesRefused) {
  const struct {
    const char *name;
    GisGeometry::Type type;
  } names[] = {{"wkt", GisGeometry::WKT},          {"WKB", GisGeometry::WKB},
               {"Cube", GisGeometry::TaviCube},    {"TaViCuBe", GisGeometry::TaviCube},
               {"geometry", GisGeometry::GeosGis}, {"GeosGis", GisGeometry::GeosGis},
               {"gis", GisGeometry::GeosGis},      {"GEOS", GisGeometry::GeosGis},
               {"polygon", GisGeometry::None},     {"", GisGeometry::None}};
  // The names mix upper and lower case on purpose, and a name that is not known gives None instead
  // of raising an error.
  for (const auto &name : names) {
    EXPECT_EQ(name.type, GisGeometry::type(name.name)) << name.name;
  }
  EXPECT_EQ("WKT", GisGeometry::typeToString(GisGeometry::WKT));
  EXPECT_EQ("TaviCube", GisGeometry::typeToString(GisGeometry::TaviCube));
  EXPECT_EQ("None", GisGeometry::typeToString(GisGeometry::Type(7)));
  // These two tags do not say how to read a text, so the constructor refuses them even though the
  // text itself is well formed.
  for (GisGeometry::Type refused : {GisGeometry::GeosGis, GisGeometry::None}) {
    EXPECT_EQ(programmerError("Unknown GIS type given [" + GisGeometry::typeToString(refused) + "]"),
              failureOf([&] { GisGeometry(Square, refused); }));
  }
  // The cast selects the constructor that takes a GEOS geometry.
  EXPECT_EQ(programmerError("A GisGeometry cannot be made from a null GEOS geometry"),
            failureOf([] { GisGeometry(static_cast<GEOSGeom_t *>(nullptr)); }));
}

// The zero bytes are given with an explicit length of 2, because a byte array made from a plain C
// string would end at the first zero and hold nothing.
TEST_F(GisGeometryTest, ACubesFootprintIsReadThroughItsBlob) {
  // Leading zero bytes are skipped, as another writer may have left them.
  const QString path = cubeWithFootprint(QByteArray("\0\0", 2) + Square);
  Cube cube;
  cube.open(path, "r");
  const GisGeometry fromCube(cube);
  EXPECT_EQ(GisGeometry::TaviCube, fromCube.type());
  EXPECT_TRUE(sameShape(fromCube, Square));
  const GisGeometry fromName(path, GisGeometry::TaviCube);
  EXPECT_TRUE(sameShape(fromName, Square));
  EXPECT_EQ(Square, GisBlob(cube).polygon());

  const QString missing = failureOf([&] { GisGeometry(m_folder.filePath("none.cub"), GisGeometry::TaviCube); });
  // Only the fact that reading a cube that does not exist fails is pinned down, not the wording of
  // the error.
  EXPECT_NE("no failure", missing);
}

TEST_F(GisGeometryTest, TheBlobScrubsLeadingZerosAndStoresExactlyItsText) {
  GisBlob blob;
  EXPECT_EQ("", blob.polygon());
  // The length is passed along because the bytes may begin with zeros. It also governs alone: with
  // a length of 0 the letters are not read at all.
  EXPECT_EQ("PO", blob.scrub("\0\0PO", 4));
  EXPECT_EQ("", blob.scrub("\0\0\0\0", 4));
  EXPECT_EQ("", blob.scrub("PO", 0));

  blob.setPolygon(HalfSquare);
  EXPECT_EQ(HalfSquare, blob.polygon());
  const QString path = cubeWithFootprint(Square);
  {
    // The cube already holds Square, so reading HalfSquare back shows that the write replaced the
    // footprint. The inner scope destroys this cube before the file is opened again for reading.
    Cube cube;
    cube.open(path, "rw");
    cube.write(blob);
  }
  Cube cube;
  cube.open(path, "r");
  const PvlObject &stored = cube.label()->findObject("Polygon");
  // The label's byte count equals the length of the text, so neither a terminator nor padding is
  // stored with it.
  EXPECT_EQ(QString::number(QByteArray(HalfSquare).size()), stored["Bytes"][0]);
  EXPECT_EQ(HalfSquare, GisBlob(cube).polygon());
}

TEST_F(GisGeometryTest, GeometriesGeosCannotSimplifyHaveNoSimplificationButAnswerTheRest) {
  // Squared lengths past the largest double make every distance NaN, and
  // GEOS's splitting would never end; at 1e308 its segment index would not
  // either.
  for (const char *wide : {"LINESTRING (1e308 -1e308, 0 0)",
                           "POLYGON ((0 0, 1.1e16 0, 1.1e262 0, 10 10, 8 1e24, 0 0))"}) {
    const GisGeometry geometry = wkt(wide);
    // Validity is asserted first because an invalid geometry also gives null from simplify;
    // without this check the next line could pass for the wrong reason. As an example of the
    // sizes, 1e308 squared would be 1e616, far past the largest double of about 1.8e308.
    ASSERT_TRUE(geometry.isValid()) << wide;
    EXPECT_EQ(nullptr, std::unique_ptr<GisGeometry>(geometry.simplify(0.5)).get()) << wide;
    EXPECT_GT(geometry.points(), 1);
  }
  // Within 1e150, however far out, it still simplifies.
  const std::unique_ptr<GisGeometry> simple(
      wkt("LINESTRING (1e149 0, 1.5e149 1, 2e149 0)").simplify(2.0));
  ASSERT_NE(nullptr, simple);
  // The middle vertex lies 1 unit off the line and the tolerance is 2, so it is dropped and the
  // two ends stay.
  EXPECT_EQ(2, simple->points());
  // Vertices closer than 1e-154 have no squared distance either.
  const GisGeometry tiny = wkt("MULTILINESTRING ((8.3e-317 0, 0 -3.8e-211), "
                               "(1.3e-321 0, 0 4.4e-67, 1.36e-312 1.36e-312))");
  ASSERT_TRUE(tiny.isValid());
  EXPECT_EQ(nullptr, std::unique_ptr<GisGeometry>(tiny.simplify(0.5)).get());
  // The lines have 2 and 3 vertices; counting them needs no distances, so it still works.
  EXPECT_EQ(5, tiny.points());
  const std::unique_ptr<GisGeometry> empty(wkt("LINESTRING EMPTY").simplify(0.5));
  // Empty is not the same as impossible: an empty line gives an empty geometry, while null is kept
  // for those that cannot be simplified.
  ASSERT_NE(nullptr, empty);
  EXPECT_TRUE(empty->isEmpty());
}
