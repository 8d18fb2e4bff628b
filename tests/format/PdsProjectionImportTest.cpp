#include <gtest/gtest.h>

#include <QFile>

#include "Cube.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "CubeAttributeOutput.h"
#include "PdsFixture.h"
#include "ProcessImportPds.h"
#include "Pvl.h"
#include "RawFixture.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! A map-projected image of one line; the projection keywords are given per test.
  QString projectedLabel(const QString &projection, const QString &before = "") {
    return QString(R"(PDS_VERSION_ID = PDS3
RECORD_BYTES = 64
^IMAGE = %DATA%
TARGET_NAME = MARS
)") + before + R"(OBJECT = IMAGE
  LINES = 1
  LINE_SAMPLES = 2
  SAMPLE_TYPE = MSB_UNSIGNED_INTEGER
  SAMPLE_BITS = 8
END_OBJECT = IMAGE
OBJECT = IMAGE_MAP_PROJECTION
)" + projection + R"(END_OBJECT = IMAGE_MAP_PROJECTION
END
)";
  }

  //! The projection keywords of an equirectangular map with the given extras.
  QString equirectangular(const QString &extra, double polar = 3376.2) {
    return R"(  MAP_PROJECTION_TYPE = EQUIRECTANGULAR
  A_AXIS_RADIUS = 3396.19 <KM>
  C_AXIS_RADIUS = )" + QString::number(polar) + R"( <KM>
  COORDINATE_SYSTEM_NAME = PLANETOGRAPHIC
  MAP_SCALE = 1.0 <KM/PIXEL>
  MAP_RESOLUTION = 59.27 <PIX/DEG>
  CENTER_LATITUDE = 0.0
  CENTER_LONGITUDE = 270.0
  SAMPLE_PROJECTION_OFFSET = 100.5
  LINE_PROJECTION_OFFSET = 200.5
)" + extra;
  }

  class PdsProjectionImportTest : public ::testing::Test {
    protected:
      //! The Mapping group the import writes, or an empty label when there is none.
      Pvl translated(const QString &label) {
        const QString path = folder.writeFile("map.img",
            attachedProduct(label, 64, QByteArray(2, 1)));
        ProcessImportPds import;
        Pvl pvl;
        import.SetPdsFile(path, "", pvl);
        QFile::remove(folder.filePath("map.cub"));
        CubeAttributeOutput att = realCubeAttribute();
        import.SetOutputCube(folder.filePath("map.cub"), att);
        Pvl out;
        import.TranslatePdsProjection(out);
        import.StartProcess();
        import.EndProcess();
        Cube cube;
        cube.open(folder.filePath("map.cub"));
        EXPECT_EQ(cube.hasGroup("Mapping"), out.hasGroup("Mapping"));
        return out;
      }

      TemporaryFolder folder;
  };
}


// The corner comes from the offsets, the resolution from kilometres, and the
// particular keywords of the projection are added in the longitude domain.
TEST_F(PdsProjectionImportTest, MappingGroupFromAnEquirectangularMap) {
  const Pvl out = translated(projectedLabel(equirectangular(
      "  POSITIVE_LONGITUDE_DIRECTION = EAST\n  MINIMUM_LATITUDE = -10.0\n"
      "  MAXIMUM_LATITUDE = 10.0\n  WESTERNMOST_LONGITUDE = 350.0\n"
      "  EASTERNMOST_LONGITUDE = 10.0\n")));
  const PvlGroup &mapping = out.findGroup("Mapping");
  EXPECT_EQ(mapping["ProjectionName"][0], "Equirectangular");
  EXPECT_EQ(mapping["TargetName"][0], "MARS");
  EXPECT_EQ(mapping["EquatorialRadius"][0], "3396190.0");
  EXPECT_EQ(mapping["LatitudeType"][0], "Planetographic");
  EXPECT_EQ(mapping["PixelResolution"][0], "1000.0");
  EXPECT_EQ(mapping["UpperLeftCornerX"][0], "-100000.0");
  EXPECT_EQ(mapping["UpperLeftCornerY"][0], "200000.0");
  EXPECT_FALSE(mapping.hasKeyword("Rotation"));
  // Under positive-east longitudes the westernmost 350 is the minimum and
  // the easternmost 10 the maximum; the crossing folds only the minimum.
  EXPECT_EQ(mapping["MinimumLongitude"][0], "-10.0");
  EXPECT_EQ(mapping["MaximumLongitude"][0], "10.0");
  EXPECT_EQ(mapping["LongitudeDomain"][0], "180");
  EXPECT_EQ(mapping["CenterLongitude"][0], "-90.0");
  EXPECT_EQ(mapping["CenterLatitude"][0], "0.0");
}


// How the longitude limits and the domain come out of the label.
TEST_F(PdsProjectionImportTest, LongitudeLimitsAndDomain) {
  struct Case {
    const char *keywords;
    const char *minimum;   // empty: not written
    const char *maximum;
    const char *domain;
  } cases[] = {
    // Second-choice keywords are not exchanged; a minimum above the maximum folds the minimum only.
    {"  MINIMUM_LONGITUDE = 350.0\n  MAXIMUM_LONGITUDE = 10.0\n", "-10.0", "10.0", "180"},
    // First-choice keywords under positive east are exchanged into order.
    {"  POSITIVE_LONGITUDE_DIRECTION = EAST\n  EASTERNMOST_LONGITUDE = 350.0\n"
     "  WESTERNMOST_LONGITUDE = 10.0\n", "10.0", "350.0", "360"},
    // Equal limits circle the body.
    {"  MINIMUM_LONGITUDE = 0.0\n  MAXIMUM_LONGITUDE = 0.0\n", "0", "360", "360"},
    // An absent longitude forces the 180 domain.
    {"  POSITIVE_LONGITUDE_DIRECTION = WEST\n  EASTERNMOST_LONGITUDE = 200.0\n", "-160.0", "",
     "180"},
    {"  POSITIVE_LONGITUDE_DIRECTION = EAST\n  EASTERNMOST_LONGITUDE = 200.0\n", "", "200.0",
     "180"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.keywords);
    const Pvl out = translated(projectedLabel(equirectangular(c.keywords)));
    const PvlGroup &mapping = out.findGroup("Mapping");
    EXPECT_EQ(mapping["LongitudeDomain"][0], c.domain);
    for (auto [name, value] : {std::pair<const char *, QString>{"MinimumLongitude", c.minimum},
                               {"MaximumLongitude", c.maximum}}) {
      if (value.isEmpty()) EXPECT_FALSE(mapping.hasKeyword(name)) << name;
      else EXPECT_EQ(mapping[name][0], value) << name;
    }
  }
}


// A sphere is planetocentric whatever the label says; a metre unit is kept,
// a rotation is written, and a label without a projection gets no Mapping.
TEST_F(PdsProjectionImportTest, SphereMetresRotationAndUnprojectedProducts) {
  QString keywords = equirectangular("  MAP_PROJECTION_ROTATION = 90.0\n", 3396.19);
  keywords.replace("MAP_SCALE = 1.0 <KM/PIXEL>", "MAP_SCALE = 250.0 <m/pix>");
  const PvlGroup mapping = translated(projectedLabel(keywords)).findGroup("Mapping");
  EXPECT_EQ(mapping["LatitudeType"][0], "Planetocentric");
  EXPECT_EQ(mapping["PixelResolution"][0], "250.0");
  EXPECT_EQ(mapping["Rotation"][0], "90.0");

  QString plain = projectedLabel("");
  plain.replace("OBJECT = IMAGE_MAP_PROJECTION\nEND_OBJECT = IMAGE_MAP_PROJECTION\n", "");
  EXPECT_EQ(translated(plain).groups(), 0);
}


// A label whose data set has its own offset convention uses it.
TEST_F(PdsProjectionImportTest, OffsetConventionOfTheDataSet) {
  const PvlGroup mapping = translated(projectedLabel(equirectangular(""),
      "DATA_SET_ID = \"MGS-M-MOLA-5-MEGDR-L3-V1.0\"\n")).findGroup("Mapping");
  EXPECT_EQ(mapping["UpperLeftCornerX"][0], "-101000.0");
  EXPECT_EQ(mapping["UpperLeftCornerY"][0], "201000.0");
}


// Every projection name the tables know gives its cube projection and the
// keywords particular to it.
TEST_F(PdsProjectionImportTest, EveryProjectionAddsItsParticularKeywords) {
  struct Case {
    const char *pdsName;
    const char *projection;
    QStringList particular;
  } cases[] = {
    {"EQUIRECTANGULAR", "Equirectangular", {"CenterLongitude", "CenterLatitude"}},
    {"\"SIMPLE CYLINDRICAL\"", "SimpleCylindrical", {"CenterLongitude"}},
    {"SINUSOIDAL", "Sinusoidal", {"CenterLongitude"}},
    {"\"POLAR STEREOGRAPHIC\"", "PolarStereographic", {"CenterLongitude", "CenterLatitude"}},
    {"ORTHOGRAPHIC", "Orthographic", {"CenterLongitude", "CenterLatitude"}},
    {"MERCATOR", "Mercator", {"CenterLongitude", "CenterLatitude"}},
    {"\"TRANSVERSE MERCATOR\"", "TransverseMercator",
     {"CenterLongitude", "CenterLatitude", "ScaleFactor"}},
    {"\"LAMBERT CONFORMAL\"", "LambertConformal",
     {"CenterLongitude", "CenterLatitude", "FirstStandardParallel", "SecondStandardParallel"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.projection);
    QString keywords = equirectangular("  SCALE_FACTOR = 0.9996\n  FIRST_STANDARD_PARALLEL = 20.0\n"
                                       "  SECOND_STANDARD_PARALLEL = 40.0\n");
    keywords.replace("EQUIRECTANGULAR", c.pdsName);
    const PvlGroup mapping = translated(projectedLabel(keywords)).findGroup("Mapping");
    EXPECT_EQ(mapping["ProjectionName"][0], c.projection);
    for (const char *name : {"CenterLongitude", "CenterLatitude", "ScaleFactor",
                             "FirstStandardParallel", "SecondStandardParallel"}) {
      EXPECT_EQ(mapping.hasKeyword(name), c.particular.contains(name)) << name;
    }
  }
}


// Qubes and spectral qubes keep their projection object inside the qube.
TEST_F(PdsProjectionImportTest, QubeProjectionObjects) {
  for (const char *qube : {"QUBE", "SPECTRAL_QUBE"}) {
    SCOPED_TRACE(qube);
    const QString label = QString(R"(PDS_VERSION_ID = PDS3
RECORD_BYTES = 64
^%1 = %DATA%
TARGET_NAME = MOON
OBJECT = %1
  AXIS_NAME = (SAMPLE, LINE, BAND)
  CORE_ITEMS = (2, 1, 1)
  CORE_ITEM_BYTES = 1
  CORE_ITEM_TYPE = MSB_UNSIGNED_INTEGER
  OBJECT = IMAGE_MAP_PROJECTION
)").arg(qube) + equirectangular("  MINIMUM_LONGITUDE = 10.0\n  MAXIMUM_LONGITUDE = 20.0\n") +
                    QString("  END_OBJECT = IMAGE_MAP_PROJECTION\nEND_OBJECT = %1\nEND\n").arg(qube);
    const PvlGroup mapping = translated(label).findGroup("Mapping");
    EXPECT_EQ(mapping["TargetName"][0], "MOON");
    EXPECT_EQ(mapping["MinimumLongitude"][0], "10.0");
    EXPECT_EQ(mapping["LongitudeDomain"][0], "360");
  }
}


// A projection needs the cube it goes into; without one nothing is written.
TEST_F(PdsProjectionImportTest, ProjectionWithoutOutputCubeIsRefused) {
  const QString path = folder.writeFile("map.img",
      attachedProduct(projectedLabel(equirectangular("")), 64, QByteArray(2, 1)));
  ProcessImportPds import;
  Pvl pvl;
  import.SetPdsFile(path, "", pvl);
  Pvl out;
  expectError([&] { import.TranslatePdsProjection(out); }, IException::ProgrammerError,
              "The map projection of [" + path +
                  "] goes into the output cube; set the output cube first");
  EXPECT_EQ(out.groups(), 0);
}
