/*
 * Labels with different Kernels groups are given to the target and its shape model factory, and
 * either the name of the resulting shape or the chain of errors is checked. The Target constructor
 * makes a shape itself, so a bad shape file already fails there, and the failure tests need do no
 * more than build a target. Errors are compared as a list of messages with the outermost first and
 * the causes beneath. The files used, from plain text to projected cubes, are written to a
 * temporary folder and closed before a target opens them.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QFile>

#include "../projection/ProjectionPlugins.h"
#include "Cube.h"
#include "DskWriter.h"
#include "ElevationCube.h"
#include "FailureText.h"
#include "IException.h"
#include "QtPrinting.h"
#include "ShapeModel.h"
#include "ShapeModelFactory.h"
#include "Target.h"
#include "TargetLabel.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // One label and the shape it must lead to; kernels holds the keyword and value pairs handed to
  // targetLabel.
  struct ChoiceCase {
    const char *targetName;
    KernelKeywords kernels;
    const char *shapeName;
  };

  class ShapeChoice : public testing::TestWithParam<ChoiceCase> {};

  // GoogleTest finds this function through the namespace of its argument, so it has to stay beside
  // ChoiceCase; otherwise the parameter would be printed as raw bytes.
  void PrintTo(const ChoiceCase &c, std::ostream *os) {
    *os << c.targetName;
    for (const auto &[name, value] : c.kernels) {
      *os << "_" << name.toStdString() << "=" << value.toStdString();
    }
  }

  //! The entries of an error's rendering, newest first, each without its class.
  QString messagesOf(const QString &rendering) {
    // Each line is cut after its first "** ", which drops the error class in front. A line without
    // that mark becomes an empty entry rather than vanishing, so positions in the list still match
    // the lines.
    QStringList messages;
    for (QString line : rendering.split('\n')) {
      messages << line.section("** ", 1);
    }
    return messages.join('\n');
  }

  class ShapeFiles : public testing::Test {
    protected:
      QString failureFor(const QString &shapeFile) {
        Pvl label = targetLabel("Mars", {{"ShapeModel", shapeFile}});
        // The target is built only to make it throw: creating the shape is part of its
        // constructor, and the error text comes from there.
        return messagesOf(failureOf([&] { Target target(nullptr, label); }));
      }

      TemporaryFolder m_folder;
  };
}

TEST_P(ShapeChoice, FollowsTheKernelsGroup) {
  const ChoiceCase &c = GetParam();
  Pvl label = targetLabel(c.targetName, c.kernels);
  Target target(nullptr, label);
  // The target already holds a shape of its own; this second one is made by calling the factory
  // directly, and it belongs to the caller. The target is declared first and so is destroyed after
  // the shape that was made for it.
  const std::unique_ptr<ShapeModel> shape(ShapeModelFactory::create(&target, label));
  EXPECT_EQ(c.shapeName, shape->name());
  EXPECT_TRUE(shape->hasValidTarget());
}

// The Sky case names an elevation file that does not exist and still gets an ellipsoid, so the
// file is not consulted for that target. For Saturn a missing file is an error, as a test further
// down shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShapeChoice,
    testing::Values(ChoiceCase{"Mars", {}, "Ellipsoid"},
                    ChoiceCase{"Mars", {{"ShapeModel", "Null"}}, "Ellipsoid"},
                    ChoiceCase{"Mars", {{"ElevationModel", ""}}, "Ellipsoid"},
                    ChoiceCase{"Saturn", {{"ShapeModel", "RingPlane"}}, "Plane"},
                    // A null elevation model leaves the choice to ShapeModel.
                    ChoiceCase{"Saturn",
                               {{"ElevationModel", "NULL"}, {"ShapeModel", "RingPlane"}},
                               "Plane"},
                    ChoiceCase{"Sky",
                               {{"NaifIkCode", "-94031"}, {"ElevationModel", "/no/such.cub"}},
                               "Ellipsoid"}));

TEST_F(ShapeFiles, AFileThatIsNeitherPlateModelNorCubeSaysWhatWasTried) {
  // The file exists and can be read, so the refusal has to come from its contents and not from a
  // missing path.
  const QString path = m_folder.filePath("notes.txt");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a shape\n");
  file.close();
  const QString rendering = failureFor(path);
  const QStringList entries = rendering.split('\n');
  // The size is asserted first because the checks below index into the list, which would be out of
  // range on a shorter error.
  ASSERT_GE(entries.size(), 6) << rendering.toStdString();
  EXPECT_EQ("Unable to create a shape model from given target and pvl.", entries[0]);
  EXPECT_EQ("Invalid shape model file [" + path + "] in Kernels group.", entries[1]);
  EXPECT_EQ("The given shape model file is not a valid TAVI DEM. Unable to open as an TAVI "
            "cube.",
            entries[2]);
  // The plate model's refusal is searched for in the whole text, as only the first three entries
  // are held to a fixed place.
  EXPECT_TRUE(rendering.contains("The given shape model file is not a valid NAIF DSK file. "
                                 "Unable to construct a NAIF DSK shape model."))
      << rendering.toStdString();
}

TEST_F(ShapeFiles, TheChoiceIsByTheExactWordAndTheElevationModelComesFirst) {
  // Only the exact spelling RingPlane selects the plane. In lower case the word is taken for a
  // file name, which is why the message speaks of an invalid file.
  const QString lowerCase = failureFor("ringplane");
  EXPECT_TRUE(lowerCase.startsWith("Unable to create a shape model from given target and pvl.\n"
                                   "Invalid shape model file [ringplane] in Kernels group.\n"))
      << lowerCase.toStdString();

  // ShapeModel alone would give a valid plane here. The error shows that a bad ElevationModel is
  // reported and not passed over in favour of the other keyword.
  Pvl label = targetLabel("Saturn", {{"ElevationModel", "/no/such/dem.cub"},
                                     {"ShapeModel", "RingPlane"}});
  const QString rendering = messagesOf(failureOf([&] { Target target(nullptr, label); }));
  EXPECT_TRUE(rendering.contains("Invalid shape model file [/no/such/dem.cub] in Kernels group."))
      << rendering.toStdString();
}

TEST_F(ShapeFiles, ACubeWithoutAMapProjectionIsNotAnElevationModel) {
  // This is a proper cube and opens as one, so it gets further than the text file above and is
  // refused for its missing projection. The different third entry tells the two failures apart.
  const QString path = m_folder.filePath("plain.cub");
  Cube cube;
  cube.setDimensions(2, 2, 1);
  cube.create(path);
  cube.close();
  const QStringList entries = failureFor(path).split('\n');
  ASSERT_GE(entries.size(), 3);
  EXPECT_EQ("The given shape model file is not a valid TAVI DEM cube. It is not map-projected.",
            entries[2]);
}

// A plate model, an equatorial-cylindrical DEM with its statistics table and
// another projected DEM each get their own shape; an equatorial-cylindrical
// DEM without the table is refused with the reason.
TEST_F(ShapeFiles, ShapeFilesGetTheirShapes) {
  // This comes first because the projected cubes below depend on the projections being available.
  installProjectionPlugins();
  const QString plates = QString::fromStdString(
      DskWriter().segment(PlateSolid::octahedron(3000.0)).write(m_folder.filePath("body.bds").toStdString()));
  // The surface is the same at each position: 3396190 in metres, which matches the 3396.19
  // kilometres given to the statistics table.
  auto flat = [](double, double) { return 3396190.0; };
  const QString cylindrical = ElevationCube("Equirectangular", 4.0)
                                  .statistics(3396.19, 3396.19)
                                  .write(m_folder.filePath("cylindrical.cub"), flat);
  const QString sinusoidal =
      ElevationCube("Sinusoidal", 4.0).write(m_folder.filePath("sinusoidal.cub"), flat);
  const std::vector<std::pair<QString, QString>> cases = {
      {plates, "DSK"}, {cylindrical, "EquatorialCylindricalShape"}, {sinusoidal, "DemShape"}};
  for (const auto &[file, shapeName] : cases) {
    // RingPlane is set beside each file, so if ElevationModel were passed over the shape would be
    // named Plane and the check would fail.
    Pvl label = targetLabel("Mars", {{"ElevationModel", file}, {"ShapeModel", "RingPlane"}});
    Target target(nullptr, label);
    EXPECT_EQ(shapeName, target.shape()->name());
  }

  // This cube is made like the cylindrical one above except for the statistics call, so the
  // missing table is the only cause of the failure.
  const QString untabled =
      ElevationCube("Equirectangular", 4.0).write(m_folder.filePath("untabled.cub"), flat);
  const QStringList entries = failureFor(untabled).split('\n');
  ASSERT_GE(entries.size(), 4);
  EXPECT_EQ("Unable to construct a DEM shape model from the given EquatorialCylindrical projected "
            "TAVI cube.",
            entries[2]);
  // The entry beneath the general refusal gives the reason, and only its beginning is compared.
  EXPECT_TRUE(entries[3].startsWith("The input cube references a ShapeModel that has not been "
                                    "updated for the new ray tracing algorithm."));
}
