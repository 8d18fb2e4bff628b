/*
 * Checks how an overlap of images, which pairs a list of serial numbers with a multipolygon, is
 * written, read back, compared and changed. The two helpers build an overlap from names and turn
 * it into its text record: a line of comma-separated names, then the polygon in hexadecimal.
 * Several tests cut a record at its newline and put other names before the same polygon, so they
 * depend on that layout. The last tests cover who owns the polygon, by comparing addresses.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include <QStringList>

#include <geos/geom/GeometryFactory.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/io/WKTReader.h>

#include "ErrorExpectations.h"
#include "FailureText.h"
#include "Geometries.h"
#include "IException.h"
#include "ImageOverlap.h"
#include "PolygonTools.h"
#include "QtPrinting.h"

using namespace Tavi;
using namespace Tavi::Testing;
using geos::geom::MultiPolygon;

namespace {
  const char Square[] = "MULTIPOLYGON (((0 0, 10 0, 10 10, 0 10, 0 0)))";

  // The first name goes to the constructor and the others through Add, so the list needs at least
  // one name: front() may not be called on an empty list. The polygon read here is destroyed on
  // return, and the tests rely on the overlap holding its own copy.
  std::unique_ptr<ImageOverlap> overlapOf(const QStringList &serialNumbers, const char *wkt = Square) {
    std::unique_ptr<MultiPolygon> polygon = read<MultiPolygon>(wkt);
    QString first = serialNumbers.front();
    std::unique_ptr<ImageOverlap> overlap(new ImageOverlap(first, *polygon));
    for (int i = 1; i < serialNumbers.size(); ++i) {
      QString sn = serialNumbers[i];
      overlap->Add(sn);
    }
    return overlap;
  }

  std::string recordOf(ImageOverlap &overlap) {
    std::ostringstream text;
    overlap.Write(text);
    return text.str();
  }
}

TEST(ImageOverlap, ARecordIsTheSerialNumbersThenTheHexadecimalPolygon) {
  const std::unique_ptr<ImageOverlap> overlap = overlapOf({"A", "B", "C"});
  const std::string record = recordOf(*overlap);
  // The first newline is the border between names and polygon, and there is no second one: the
  // later check for hexadecimal digits alone would fail on a trailing newline.
  const std::string::size_type end = record.find('\n');
  ASSERT_NE(std::string::npos, end);
  EXPECT_EQ("A,B,C", record.substr(0, end));
  const std::string hex = record.substr(end + 1);
  // Little-endian multipolygon of one polygon of one ring of five vertices, two dimensions.
  EXPECT_EQ("010600000001000000010300000001000000050000000000", hex.substr(0, 48));
  EXPECT_EQ(std::string::npos, hex.find_first_not_of("0123456789ABCDEF")) << hex;
  // Two digits for each byte. 9 bytes are the multipolygon's byte order, type and polygon count;
  // 13 are the polygon's byte order, type, ring count and vertex count; each of the 5 vertices is
  // two 8-byte doubles. That makes 102 bytes, or 204 digits.
  EXPECT_EQ(2 * (9 + 13 + 5 * 16), int(hex.size()));

  std::istringstream stream(record);
  ImageOverlap readBack(stream);
  // The size is asserted first because indexing past the end throws.
  ASSERT_EQ(3, readBack.Size());
  EXPECT_EQ("A", readBack[0]);
  EXPECT_EQ("B", readBack[1]);
  EXPECT_EQ("C", readBack[2]);
  EXPECT_TRUE(readBack.Polygon()->equalsExact(overlap->Polygon()));
  EXPECT_EQ(100.0, readBack.Area());
  EXPECT_EQ(record, recordOf(readBack));
}

// Serial numbers hold label text or, for images without one, the file's
// name: the record holds them as UTF-8, and one of an older writer in
// Latin-1 bytes reads as the letters it held.
TEST(ImageOverlap, SerialNumbersOutsideAsciiAreWrittenAsUtf8AndReadBackWhole) {
  // The names take UTF-8 sequences of two, three and four bytes; the last character is also a
  // surrogate pair in a QString.
  const QStringList names = {QString::fromUtf8("Jérôme/café.cub"), QString::fromUtf8("Ωmega λόγος"),
                             QString::fromUtf8("地図/点"), QString::fromUtf8("smile🙂")};
  const std::unique_ptr<ImageOverlap> overlap = overlapOf(names);
  const std::string record = recordOf(*overlap);
  EXPECT_EQ(names.join(",").toUtf8().toStdString(), record.substr(0, record.find('\n')));
  std::istringstream stream(record);
  ImageOverlap readBack(stream);
  ASSERT_EQ(4, readBack.Size());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(names[i], readBack[i]);

  // An \xe9 followed by a full stop, or an \xc9 followed by a t, cannot be UTF-8, which is what
  // tells this line from one in the newer encoding. The polygon is reused from the record above.
  std::istringstream older("Caf\xe9.cub,\xc9t\xe9\n" + record.substr(record.find('\n') + 1));
  ImageOverlap read(older);
  ASSERT_EQ(2, read.Size());
  EXPECT_EQ(QString::fromUtf8("Café.cub"), read[0]);
  EXPECT_EQ(QString::fromUtf8("Été"), read[1]);
}

TEST(ImageOverlap, SerialNumbersAreSharedOrNot) {
  const std::unique_ptr<ImageOverlap> abc = overlapOf({"A", "B", "C"});
  const std::unique_ptr<ImageOverlap> b = overlapOf({"B"});
  const std::unique_ptr<ImageOverlap> d = overlapOf({"D", "a"});
  // Asked both ways, since the lists differ in length and the answer must not depend on which one
  // is searched.
  EXPECT_TRUE(abc->HasAnySameSerialNumber(*b));
  EXPECT_TRUE(b->HasAnySameSerialNumber(*abc));
  // Serial numbers are exact text: "a" is not "A".
  EXPECT_FALSE(abc->HasAnySameSerialNumber(*d));
  QString c = "C";
  QString lower = "c";
  EXPECT_TRUE(abc->HasSerialNumber(c));
  EXPECT_FALSE(abc->HasSerialNumber(lower));
}

TEST(ImageOverlap, ADuplicateSerialNumberIsRefused) {
  const std::unique_ptr<ImageOverlap> overlap = overlapOf({"A"});
  QString a = "A";
  expectError([&] { overlap->Add(a); }, IException::ProgrammerError,
              "Duplicate SN added to [" + QString::fromStdString(overlap->Polygon()->toString()) + "]");
  // The refused name leaves the list as it was.
  EXPECT_EQ(1, overlap->Size());

  // Read from a record, the serial numbers come before the polygon.
  std::istringstream repeated("A,B,A\n" + recordOf(*overlap).substr(2));
  const QString failure = failureOf([&] { ImageOverlap read(repeated); });
  EXPECT_TRUE(failure.startsWith("**PROGRAMMER ERROR** Duplicate SN added to [")) << failure.toStdString();
}

// A record of many images reads in one pass over its names, duplicates found as before.
TEST(ImageOverlap, ARecordOfAHundredThousandImagesReadsAtOnce) {
  const std::unique_ptr<ImageOverlap> overlap = overlapOf({"A"});
  // Dropping one character keeps the newline, so the joined names can be put straight before it.
  const std::string polygon = recordOf(*overlap).substr(1);
  QStringList names;
  for (int i = 0; i < 100000; ++i) names << "TESTSAT/FRAMER/" + QString::number(i);
  std::istringstream record(names.join(",").toStdString() + polygon);
  ImageOverlap read(record);
  ASSERT_EQ(100000, read.Size());
  EXPECT_EQ(names[0], read[0]);
  EXPECT_EQ(names[99999], read[99999]);

  // The repeat is the very last name, 50,000 places after its first use, so it can be found only
  // once the whole list has been gone through.
  std::istringstream repeated((names.join(",") + "," + names[50000]).toStdString() + polygon);
  const QString failure = failureOf([&] { ImageOverlap refused(repeated); });
  EXPECT_TRUE(failure.startsWith("**PROGRAMMER ERROR** Duplicate SN added to [serial numbers " +
                                 names[0] + ","))
      << failure.left(200).toStdString();
}

TEST(ImageOverlap, EmptySerialNumbersBetweenCommasAreKept) {
  const std::unique_ptr<ImageOverlap> overlap = overlapOf({"A"});
  std::istringstream record("A,,B\n" + recordOf(*overlap).substr(2));
  ImageOverlap read(record);
  ASSERT_EQ(3, read.Size());
  EXPECT_EQ("A", read[0]);
  EXPECT_EQ("", read[1]);
  EXPECT_EQ("B", read[2]);
  // Three names have the indices 0 to 2, so 3 is the first one refused.
  expectError([&] { read[3]; }, IException::ProgrammerError, "Serial number index [3] is out of range");
}

TEST(ImageOverlap, AnEmptyOverlapHasNoPolygon) {
  ImageOverlap empty;
  EXPECT_EQ(0, empty.Size());
  EXPECT_EQ(nullptr, empty.Polygon());
  // Without a polygon the area is an error, not zero.
  expectError([&] { empty.Area(); }, IException::ProgrammerError, "The overlap has no polygon to measure");
  const std::unique_ptr<MultiPolygon> square = read<MultiPolygon>(Square);
  empty.SetPolygon(square.get());
  EXPECT_EQ(100.0, empty.Area());
  // SetPolygon copies: the test still owns its square, and the overlap answers with another
  // address.
  EXPECT_NE(square.get(), empty.Polygon());
}

// A polygon given away is kept as it is when its copy would hold nothing
// else; one of another factory is copied onto the shared one.
TEST(ImageOverlap, APolygonGivenAwayIsKeptUnlessItsCopyWouldDiffer) {
  ImageOverlap overlap;
  std::unique_ptr<MultiPolygon> shared = read<MultiPolygon>(Square);
  // The address is noted before the move, which leaves the unique_ptr null.
  const MultiPolygon *handed = shared.get();
  overlap.takePolygon(std::move(shared));
  EXPECT_EQ(handed, overlap.Polygon());
  EXPECT_EQ(100.0, overlap.Area());

  // A geometry points to its factory, so the factory is declared before the polygon made with it.
  const geos::geom::GeometryFactory::Ptr other = geos::geom::GeometryFactory::create();
  // The reader returns a plain Geometry; the cast holds because the text is a MULTIPOLYGON, and
  // release() passes the ownership on.
  std::unique_ptr<MultiPolygon> foreign(static_cast<MultiPolygon *>(
      geos::io::WKTReader(*other).read("MULTIPOLYGON (((0 0, 2 0, 2 2, 0 2, 0 0)))").release()));
  const std::string text = foreign->toString();
  handed = foreign.get();
  overlap.takePolygon(std::move(foreign));
  EXPECT_NE(handed, overlap.Polygon());
  EXPECT_EQ(&PolygonTools::globalFactory(), overlap.Polygon()->getFactory());
  EXPECT_EQ(text, overlap.Polygon()->toString());
  // The 2 by 2 square has replaced the 10 by 10 one, whose area was 100.
  EXPECT_EQ(4.0, overlap.Area());
}
