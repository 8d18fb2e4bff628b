/*
 * Checks NaifDskPlateModel on DSK files that the tests write from simple solids, a cube and an
 * octahedron, whose plates, vertices and normals are known by geometry. The fixture writes the
 * files into a temporary folder and can tell whether this process still holds one open, which is
 * how the sharing and closing of files is tested. Other tests cover the model without a file, the
 * order in which arguments are checked, and the text and size checks of the small array helpers.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "DskWriter.h"
#include "FailureText.h"
#include "IException.h"
#include "Intercept.h"
#include "Latitude.h"
#include "Longitude.h"
#include "NaifDskPlateModel.h"
#include "QtPrinting.h"
#include "PlateVectors.h"
#include "SurfacePoint.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  class NaifDskPlateModelTest : public testing::Test {
    protected:
      QString write(const QString &name, const DskWriter &writer) {
        return QString::fromStdString(writer.write(m_folder.filePath(name).toStdString()));
      }

      //! Whether some process file descriptor is open on the path.
      static bool isOpen(const QString &path) {
        // On Linux this directory has one symbolic link for each descriptor the process has open,
        // pointing at the opened file.
        for (const QString &entry : QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
          // The link gives the resolved path, so the wanted path is made canonical too; a
          // temporary folder reached through a symbolic link would otherwise not match. The file
          // must still exist, since a missing one has no canonical path.
          if (QFile::symLinkTarget("/proc/self/fd/" + entry) == QFileInfo(path).canonicalFilePath()) {
            return true;
          }
        }
        return false;
      }

      TemporaryFolder m_folder;
  };
}

TEST_F(NaifDskPlateModelTest, CountsAndPlateIdentifiers) {
  // Six faces of two triangles make 12 plates on 8 corners, and the corners lie at plus and minus
  // 2 on each axis.
  const NaifDskPlateModel model(write("cube.bds", DskWriter().segment(PlateSolid::cube(2.0))));
  EXPECT_TRUE(model.isValid());
  EXPECT_EQ(12, model.numberPlates());
  EXPECT_EQ(12, model.size());
  EXPECT_EQ(8, model.numberVertices());
  // Plate identifiers start at 1, so 0 is invalid and 12, the number of plates, is the last valid
  // one.
  EXPECT_FALSE(model.isPlateIdValid(0));
  EXPECT_TRUE(model.isPlateIdValid(1));
  EXPECT_TRUE(model.isPlateIdValid(12));
  EXPECT_FALSE(model.isPlateIdValid(13));
  EXPECT_EQ(programmerError("Plateid = 0 is invalid"), failureOf([&] { model.plate(0); }));
  // Plate 3 is the first of the face z = +2: corners 5, 6 and 8.
  const NaifTriangle plate = model.plate(3);
  // Rows of the triangle are its corners and columns are x, y and z; z is 2 in all three rows, as
  // the face requires.
  EXPECT_EQ((std::vector<double>{-2, -2, 2, 2, -2, 2, 2, 2, 2}),
            (std::vector<double>{plate[0][0], plate[0][1], plate[0][2], plate[1][0], plate[1][1],
                                 plate[1][2], plate[2][0], plate[2][1], plate[2][2]}));
}

TEST_F(NaifDskPlateModelTest, AnEmptyModelRefusesEveryLookup) {
  const NaifDskPlateModel model;
  EXPECT_FALSE(model.isValid());
  EXPECT_EQ(0, model.numberPlates());
  EXPECT_EQ(0, model.numberVertices());
  EXPECT_EQ("", model.filename());
  EXPECT_FALSE(model.isPlateIdValid(1));
  const QString notOpen = programmerError("NAIF DSK file not opened/valid!");
  EXPECT_EQ(notOpen, failureOf([&] { model.plate(1); }));
  // intercept and point hand their result to the caller. The delete frees it should the call
  // return instead of raising the expected error.
  EXPECT_EQ(notOpen, failureOf([&] { delete model.intercept(vector3(5, 0, 0), vector3(-1, 0, 0)); }));
  EXPECT_EQ(notOpen, failureOf([&] {
              delete model.point(Latitude(0, Angle::Degrees), Longitude(0, Angle::Degrees));
            }));
  // The model is empty here as well, but the missing latitude is reported first, so arguments are
  // checked before the file.
  EXPECT_EQ(programmerError("Latitude parameter invalid in NaifDskPlateMode::point()"),
            failureOf([&] { delete model.point(Latitude(), Longitude(0, Angle::Degrees)); }));
  NaifVertex hit;
  // A direction of two elements fails the size check before the missing file is noticed. The error
  // carries two messages, the general one before the specific one.
  EXPECT_EQ("**PROGRAMMER ERROR** Invalid point source data to determine intercept.\n"
            "**PROGRAMMER ERROR** Invalid/bad dimensions on ray direction vector.",
            failureOf([&] { model.plateIdOfIntercept(vector3(1, 2, 3), NaifVector(2), hit); }));
}

// A ray that hits gives the plate and point; one pointing away gives plate 0
// and leaves the caller's array as it was.
TEST_F(NaifDskPlateModelTest, InterceptsOfTheOctahedron) {
  // The vertices lie 3 km out on the axes, so the face in the positive octant is x + y + z = 3.
  // The diagonal ray from (4, 4, 4) meets it at (1, 1, 1). The file is written big-endian, so
  // reading it also exercises that byte order.
  const NaifDskPlateModel model(write("octahedron.bds", DskWriter().bigEndian(true).segment(PlateSolid::octahedron(3.0))));
  NaifVertex hit = vector3(7, 7, 7);
  EXPECT_EQ(1, model.plateIdOfIntercept(vector3(4, 4, 4), vector3(-1, -1, -1), hit));
  EXPECT_NEAR(1.0, hit[0], 1e-14);
  const std::unique_ptr<Intercept> intercept(model.intercept(vector3(4, 4, 4), vector3(-1, -1, -1)));
  ASSERT_TRUE(intercept);
  const NaifVector normal = intercept->normal();
  // The normal has length one: three equal parts of 1 / sqrt(3), about 0.577.
  EXPECT_NEAR(1 / std::sqrt(3.0), normal[0], 1e-15);
  EXPECT_NEAR(1 / std::sqrt(3.0), normal[2], 1e-15);

  NaifVertex untouched = vector3(7, 7, 7);
  EXPECT_EQ(0, model.plateIdOfIntercept(vector3(4, 4, 4), vector3(1, 1, 1), untouched));
  EXPECT_EQ(7.0, untouched[0]);
  // A miss is a null pointer and not an error, so callers have to test the result.
  EXPECT_EQ(nullptr, model.intercept(vector3(4, 4, 4), vector3(1, 1, 1)));

  const std::unique_ptr<SurfacePoint> point(
      model.point(Latitude(0, Angle::Degrees), Longitude(270, Angle::Degrees)));
  // Longitude 270 on the equator is the negative y axis, where the octahedron has a vertex at 3
  // km.
  EXPECT_NEAR(-3.0, point->GetY().kilometers(), 1e-12);
}

TEST_F(NaifDskPlateModelTest, FilesThatCannotServe) {
  const QString missing = m_folder.filePath("missing.bds");
  EXPECT_EQ("**USER ERROR** NAIF DSK file [" + missing + "] does not exist.",
            failureOf([&] { NaifDskPlateModel model(missing); }));
  // A writer without segments still makes a file that exists, so this reaches the check after
  // opening, unlike the missing file above.
  const QString empty = write("empty.bds", DskWriter());
  EXPECT_EQ("**USER ERROR** No segments found in DSK file " + empty + ".",
            failureOf([&] { NaifDskPlateModel model(empty); }));
  EXPECT_FALSE(isOpen(empty)) << "a file without segments is closed again";
  // Only the first segment is read.
  const NaifDskPlateModel two(write("two.bds", DskWriter()
                                                   .segment(PlateSolid::octahedron(1.0))
                                                   .segment(PlateSolid::cube(1.0))));
  // Eight plates belong to the octahedron; the cube in the second segment would give 12.
  EXPECT_EQ(8, two.numberPlates());
}

// Copies share the open file; the last one to go closes it.
TEST_F(NaifDskPlateModelTest, CopiesShareTheFile) {
  const QString path = write("cube.bds", DskWriter().segment(PlateSolid::cube(1.0)));
  std::unique_ptr<NaifDskPlateModel> first(new NaifDskPlateModel(path));
  std::unique_ptr<NaifDskPlateModel> second(new NaifDskPlateModel(*first));
  EXPECT_TRUE(isOpen(path));
  first.reset();
  EXPECT_TRUE(isOpen(path));
  // Reading through the copy works after the original is gone. The triangle has three rows, and 3
  // * 4 is the 12 expected.
  EXPECT_EQ(12, second->plate(12).dim1() * 4);
  second.reset();
  EXPECT_FALSE(isOpen(path));
}

TEST(NaifDskArrays, TextOfArrays) {
  EXPECT_EQ("(  )", toString(TNT::Array1D<double>(), 15));
  EXPECT_EQ("( 1.5 )", toString(TNT::Array1D<double>(1, 1.5), 15));
  // Whole numbers keep a decimal place, as in 1.0, and an array without elements gives bare
  // brackets with two blanks.
  EXPECT_EQ("( 1.0, -2.25, 3.0 )", toString(vector3(1, -2.25, 3), 15));
  EXPECT_TRUE(validate(vector3(1, 2, 3)));
  // A vector must have exactly three elements and a matrix three rows and three columns; the
  // values do not matter, as the zero matrix shows.
  EXPECT_FALSE(validate(TNT::Array1D<double>(4, 0.0)));
  EXPECT_TRUE(validate(TNT::Array2D<double>(3, 3, 0.0)));
  EXPECT_FALSE(validate(TNT::Array2D<double>(3, 2, 0.0)));
}
