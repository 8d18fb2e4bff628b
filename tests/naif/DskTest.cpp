#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DskWriter.h"
#include "NaifDsk.h"
#include "ToolkitFixture.h"

using Tavi::Testing::DskWriter;
using Tavi::Testing::PlateSolid;

namespace {
  class DskTest : public ToolkitFixture {
    protected:
      std::string writeModel(const std::string &name, const DskWriter &writer) {
        return writeKernel(name, writer.image());
      }

      //! Opens the file and finds its first segment; the handle is closed at the end of the case.
      SpiceDLADescr openFirst(const std::string &path) {
        dasopr_c(path.c_str(), &m_handle);
        SpiceDLADescr descriptor;
        SpiceBoolean found = SPICEFALSE;
        dlabfs_c(m_handle, &descriptor, &found);
        EXPECT_FALSE(failed_c()) << longMessage();
        EXPECT_TRUE(found);
        return descriptor;
      }

      void TearDown() override {
        if (m_handle != 0) {
          reset_c();
          dascls_c(m_handle);
        }
        ToolkitFixture::TearDown();
      }

      SpiceInt m_handle = 0;
  };

  struct SolidCase {
    const char *name;
    PlateSolid solid;
    bool big;
  };
}

// Counts, descriptor, plates and vertices come back as written, in either byte order.
TEST_F(DskTest, SolidsReadBackInBothByteOrders) {
  const std::vector<SolidCase> cases = {
      {"cube", PlateSolid::cube(1.0), false},        {"cube", PlateSolid::cube(1.0), true},
      {"octahedron", PlateSolid::octahedron(2.0), false}, {"octahedron", PlateSolid::octahedron(2.0), true},
      {"sphere", PlateSolid::sphere(10.0, 250, 201), false}, {"sphere", PlateSolid::sphere(10.0, 250, 201), true}};
  for (const SolidCase &c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.big ? " big-endian" : " little-endian"));
    SpiceDLADescr segment = openFirst(writeModel(std::string(c.name) + ".bds",
                                                 DskWriter().bigEndian(c.big).segment(c.solid, 2000433, 10007)));
    SpiceInt nv = 0, np = 0;
    dskz02_c(m_handle, &segment, &nv, &np);
    EXPECT_EQ(c.solid.vertexCount(), nv);
    EXPECT_EQ(c.solid.plateCount(), np);
    SpiceDSKDescr descriptor;
    dskgd_c(m_handle, &segment, &descriptor);
    EXPECT_EQ(2000433, descriptor.center);
    EXPECT_EQ(10007, descriptor.frmcde);
    EXPECT_EQ(2, descriptor.dtype);
    std::vector<SpiceInt> plates(static_cast<size_t>(3 * np));
    std::vector<SpiceDouble> vertices(static_cast<size_t>(3 * nv));
    SpiceInt n = 0;
    dskp02_c(m_handle, &segment, 1, np, &n, reinterpret_cast<SpiceInt(*)[3]>(plates.data()));
    EXPECT_EQ(np, n);
    dskv02_c(m_handle, &segment, 1, nv, &n, reinterpret_cast<SpiceDouble(*)[3]>(vertices.data()));
    EXPECT_EQ(nv, n);
    EXPECT_FALSE(failed_c()) << longMessage();
    EXPECT_EQ(c.solid.plates, std::vector<int>(plates.begin(), plates.end()));
    EXPECT_EQ(c.solid.vertices, vertices);
    dascls_c(m_handle);
    m_handle = 0;
  }
}

// A window of plates past the end is cut to what is there.
TEST_F(DskTest, PlateWindowsStopAtTheLastPlate) {
  SpiceDLADescr segment = openFirst(writeModel("cube.bds", DskWriter().segment(PlateSolid::cube(1.0))));
  SpiceInt plates[5][3];
  SpiceInt n = 0;
  dskp02_c(m_handle, &segment, 10, 5, &n, plates);
  EXPECT_EQ(3, n);
  EXPECT_EQ((std::vector<int>{1, 7, 3}), (std::vector<int>{plates[0][0], plates[0][1], plates[0][2]}));
  dskp02_c(m_handle, &segment, 13, 5, &n, plates);
  EXPECT_TRUE(failed_c());
  EXPECT_EQ("SPICE(INDEXOUTOFRANGE)", shortMessage());
}

// Intercepts against closed forms: the cube's face, the octahedron's plane
// x + y + z = r, the sphere's pole vertex (a ray through a vertex meets it)
// and its equator, on the chord between the rings either side.
TEST_F(DskTest, InterceptsMatchTheSolids) {
  struct Ray {
    const char *name;
    PlateSolid solid;
    std::vector<double> vertex, direction, expected;
  };
  const double third = 2.0 / 3.0;
  const std::vector<Ray> rays = {
      {"cube face", PlateSolid::cube(1.0), {5, 0.3, -0.2}, {-1, 0, 0}, {1, 0.3, -0.2}},
      {"cube from below", PlateSolid::cube(1.0), {0.1, 0.2, -7}, {0, 0, 3}, {0.1, 0.2, -1}},
      {"cube diagonal", PlateSolid::cube(1.0), {5, 0.4, 0.4}, {-1, 0, 0}, {1, 0.4, 0.4}},
      {"octahedron", PlateSolid::octahedron(2.0), {5, 5, 5}, {-1, -1, -1}, {third, third, third}},
      {"octahedron vertex", PlateSolid::octahedron(2.0), {0, 0, -9}, {0, 0, 1}, {0, 0, -2}},
      {"sphere pole", PlateSolid::sphere(10.0, 250, 201), {0, 0, 50}, {0, 0, -1}, {0, 0, 10}},
      {"sphere equator", PlateSolid::sphere(10.0, 250, 201), {40, 0, 0}, {-2, 0, 0},
       {10 * std::cos(std::acos(-1.0) / 402), 0, 0}}};
  for (const Ray &ray : rays) {
    SCOPED_TRACE(ray.name);
    SpiceDLADescr segment = openFirst(writeModel("solid.bds", DskWriter().segment(ray.solid)));
    SpiceInt plate = 0;
    SpiceDouble point[3] = {0, 0, 0};
    SpiceBoolean found = SPICEFALSE;
    dskx02_c(m_handle, &segment, ray.vertex.data(), ray.direction.data(), &plate, point, &found);
    EXPECT_FALSE(failed_c()) << longMessage();
    ASSERT_TRUE(found);
    EXPECT_GE(plate, 1);
    EXPECT_LE(plate, ray.solid.plateCount());
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(ray.expected[static_cast<size_t>(a)], point[a], 1e-12);
    }
    dascls_c(m_handle);
    m_handle = 0;
  }
}

// The sphere's plates lie inside it by at most the sag of their chords.
TEST_F(DskTest, SphereInterceptsLieJustInsideTheSphere) {
  SpiceDLADescr segment = openFirst(writeModel("sphere.bds", DskWriter().segment(PlateSolid::sphere(10.0, 250, 201))));
  const double sag = 10.0 * (1 - std::cos(std::acos(-1.0) / 200));
  for (double longitude : {0.1, 1.3, 2.9, 4.4, 6.0}) {
    for (double latitude : {-1.4, -0.6, 0.05, 0.9, 1.5}) {
      const double unit[3] = {std::cos(latitude) * std::cos(longitude), std::cos(latitude) * std::sin(longitude),
                              std::sin(latitude)};
      const double vertex[3] = {30 * unit[0], 30 * unit[1], 30 * unit[2]};
      const double direction[3] = {-unit[0], -unit[1], -unit[2]};
      SpiceInt plate = 0;
      SpiceDouble point[3];
      SpiceBoolean found = SPICEFALSE;
      dskx02_c(m_handle, &segment, vertex, direction, &plate, point, &found);
      ASSERT_TRUE(found);
      const double radius = std::sqrt(point[0] * point[0] + point[1] * point[1] + point[2] * point[2]);
      EXPECT_LE(radius, 10.0 + 1e-12);
      EXPECT_GE(radius, 10.0 - 2 * sag);
    }
  }
}

// A ray that misses or points away finds nothing and leaves the outputs alone;
// a zero direction is the caller's error.
TEST_F(DskTest, MissesLeaveTheOutputsAlone) {
  SpiceDLADescr segment = openFirst(writeModel("cube.bds", DskWriter().segment(PlateSolid::cube(1.0))));
  const std::vector<std::vector<double>> misses = {{5, 0, 0, 1, 0, 0}, {5, 3, 0, -1, 0, 0}, {5, 0, 0, 0, 1, 0}};
  for (const auto &ray : misses) {
    SpiceInt plate = -7;
    SpiceDouble point[3] = {9, 9, 9};
    SpiceBoolean found = SPICETRUE;
    dskx02_c(m_handle, &segment, ray.data(), ray.data() + 3, &plate, point, &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(-7, plate);
    EXPECT_EQ(9, point[0]);
  }
  const double vertex[3] = {5, 0, 0}, zero[3] = {0, 0, 0};
  SpiceInt plate = 0;
  SpiceDouble point[3];
  SpiceBoolean found = SPICEFALSE;
  dskx02_c(m_handle, &segment, vertex, zero, &plate, point, &found);
  EXPECT_TRUE(failed_c());
  EXPECT_EQ("SPICE(ZEROVECTOR)", shortMessage());
}

// Ground positions of the octahedron: the centre of each face lies under its octant's diagonal.
TEST_F(DskTest, GridPointsLieOnTheOctahedron) {
  SpiceDLADescr segment = openFirst(writeModel("octahedron.bds", DskWriter().segment(PlateSolid::octahedron(3.0))));
  const double pi = std::acos(-1.0), diagonal = std::asin(1 / std::sqrt(3.0));
  SpiceDouble grid[3][2] = {{pi / 4, diagonal}, {-3 * pi / 4, -diagonal}, {0.0, 0.0}};
  SpiceDouble points[3][3];
  SpiceInt plates[3];
  llgrid_pl02(m_handle, &segment, 3, grid, points, plates);
  EXPECT_FALSE(failed_c()) << longMessage();
  EXPECT_NEAR(1.0, points[0][0], 1e-12);
  EXPECT_NEAR(1.0, points[0][2], 1e-12);
  EXPECT_NEAR(-1.0, points[1][1], 1e-12);
  EXPECT_NEAR(-1.0, points[1][2], 1e-12);
  EXPECT_NEAR(3.0, points[2][0], 1e-12);
  EXPECT_EQ(1, plates[0]);
  EXPECT_EQ(8, plates[1]);
  dascls_c(m_handle);

  // One face of the octahedron: a ray cast towards the centre from the opposite
  // octant, and on through it, meets nothing, and the outputs stay as they were.
  PlateSolid face = PlateSolid::octahedron(3.0);
  face.plates.resize(3);
  segment = openFirst(writeModel("face.bds", DskWriter().segment(face)));
  SpiceDouble west[1][2] = {{5 * pi / 4, diagonal}};
  SpiceDouble point[1][3] = {{7, 7, 7}};
  SpiceInt plate[1] = {-1};
  llgrid_pl02(m_handle, &segment, 1, west, point, plate);
  EXPECT_EQ("SPICE(NOINTERCEPT)", shortMessage());
  EXPECT_EQ(7, point[0][0]);
  EXPECT_EQ(-1, plate[0]);
}

// Only the first segment is found by the forward search; a file without segments has none.
TEST_F(DskTest, ForwardSearchFindsTheFirstSegment) {
  SpiceDLADescr segment = openFirst(writeModel(
      "two.bds", DskWriter().segment(PlateSolid::octahedron(1.0)).segment(PlateSolid::cube(1.0))));
  SpiceInt nv = 0, np = 0;
  dskz02_c(m_handle, &segment, &nv, &np);
  EXPECT_EQ(8, np);
  EXPECT_EQ(-1, segment.bwdptr);
  EXPECT_NE(-1, segment.fwdptr);
  dascls_c(m_handle);

  dasopr_c(writeModel("none.bds", DskWriter()).c_str(), &m_handle);
  SpiceBoolean found = SPICETRUE;
  dlabfs_c(m_handle, &segment, &found);
  EXPECT_FALSE(failed_c()) << longMessage();
  EXPECT_FALSE(found);
}

// A file opened twice keeps its handle until it is closed twice.
TEST_F(DskTest, HandleStaysOpenUntilTheLastClose) {
  const std::string path = writeModel("cube.bds", DskWriter().segment(PlateSolid::cube(1.0)));
  SpiceInt first = 0, second = 0;
  dasopr_c(path.c_str(), &first);
  dasopr_c(path.c_str(), &second);
  EXPECT_EQ(first, second);
  dascls_c(first);
  SpiceDLADescr segment;
  SpiceBoolean found = SPICEFALSE;
  dlabfs_c(second, &segment, &found);
  EXPECT_TRUE(found);
  dascls_c(second);
  EXPECT_FALSE(failed_c()) << longMessage();
  dlabfs_c(second, &segment, &found);
  EXPECT_EQ("SPICE(NOSUCHHANDLE)", shortMessage());
}

// A data segment of another type is refused by the plate routines.
TEST_F(DskTest, OtherSegmentTypesAreRefused) {
  SpiceDLADescr segment = openFirst(writeModel("type4.bds", DskWriter().segment(PlateSolid::cube(1.0), 499, 10014, 4)));
  SpiceInt nv = 0, np = 0;
  dskz02_c(m_handle, &segment, &nv, &np);
  EXPECT_EQ("SPICE(WRONGDATATYPE)", shortMessage());
}

// Every size the file gives is checked against what it holds before it is used.
TEST_F(DskTest, SizesBeyondTheFileAreRefused) {
  struct Damage {
    const char *name;
    // Integer-space word (1-based) to change, or 0 to change the directory.
    int integerAddress;
    int directoryWord;
    int32_t value;
    const char *code;
    bool atOpen;
  };
  // The cube's descriptor lies at integer 4; its component starts at 12.
  const std::vector<Damage> damages = {
      {"plate count beyond the component", 13, 0, 100000000, "SPICE(BADSEGMENT)", false},
      {"negative vertex count", 12, 0, -5, "SPICE(BADSEGMENT)", false},
      {"plate naming vertex 9 of 8", 22, 0, 9, "SPICE(BADSEGMENT)", false},
      {"integer component past the file", 7, 0, 1 << 30, "SPICE(BADDASFILE)", false},
      {"double base past the file", 8, 0, 1 << 28, "SPICE(BADDASFILE)", false},
      {"first descriptor past the file", 2, 0, 1 << 20, "SPICE(BADDASFILE)", false},
      {"integer records beyond the file", 0, 10, 40, "SPICE(BADDASFILE)", true},
      {"integer words beyond the records", 0, 7, 100000, "SPICE(BADDASFILE)", true},
      {"next directory before this one", 0, 1, 1, "SPICE(BADDASFILE)", true}};
  for (bool big : {false, true}) {
    for (const Damage &damage : damages) {
      SCOPED_TRACE(std::string(damage.name) + (big ? " big-endian" : " little-endian"));
      std::string image = DskWriter().bigEndian(big).segment(PlateSolid::cube(1.0)).image();
      if (damage.integerAddress != 0) {
        DskWriter::putIn(image, DskWriter::integerRecordsAt(image) + 4 * (damage.integerAddress - 1), damage.value);
      }
      else {
        DskWriter::putIn(image, DskWriter::RecordBytes + 4 * damage.directoryWord, damage.value);
      }
      reset_c();
      SpiceInt handle = 0;
      dasopr_c(writeKernel("damaged.bds", image).c_str(), &handle);
      if (!damage.atOpen) {
        ASSERT_FALSE(failed_c()) << longMessage();
        SpiceDLADescr segment;
        SpiceBoolean found = SPICEFALSE;
        dlabfs_c(handle, &segment, &found);
        SpiceInt nv = 0, np = 0;
        dskz02_c(handle, &segment, &nv, &np);
      }
      EXPECT_TRUE(failed_c());
      EXPECT_EQ(damage.code, shortMessage());
      EXPECT_NE(std::string::npos, longMessage().find("damaged.bds")) << longMessage();
      reset_c();
      if (handle != 0) {
        dascls_c(handle);
      }
    }
  }
}

// A file cut short inside its records is refused when it is opened.
TEST_F(DskTest, TruncatedFileIsRefused) {
  std::string image = DskWriter().segment(PlateSolid::octahedron(1.0)).image();
  image.resize(image.size() - 100);
  SpiceInt handle = 0;
  dasopr_c(writeKernel("short.bds", image).c_str(), &handle);
  EXPECT_EQ("SPICE(BADDASFILE)", shortMessage());
}
