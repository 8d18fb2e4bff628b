/*
 * Checks the attitude that the toolkit reads from C-kernels against a bus whose orientation is
 * known in closed form at any time. Helpers sample that motion into records, pack them into a
 * segment, write it to a kernel file and load it. The tests then ask for rotations, mostly through
 * the frame system, and compare them with the same closed form evaluated directly. Clock and frame
 * kernels are loaded before each test, since pointing is stored by clock tick and looked up by
 * frame. Requests outside the pointing are expected to end in particular error messages.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CkSegmentData.h"
#include "DafWriter.h"
#include "NaifToolkit.h"
#include "NavigationKernels.h"
#include "SclkKernelText.h"
#include "ToolkitFixture.h"

using Tavi::Testing::DafWriter;
using Tavi::Testing::SclkKernelText;
namespace CkSegmentData = Tavi::Testing::CkSegmentData;

namespace {

// Wraps the array so that a function can return a matrix by value.
struct Matrix {
  double m[3][3];
};

// The bus turns uniformly: its C-matrix is C0 R(axis, w t)^T, its angular
// velocity w axis, in J2000.
const double Rate = 0.01;
// Of unit length (1/9 + 4/9 + 4/9 = 1), so Rate times Axis is an angular velocity of magnitude
// Rate.
const double Axis[3] = {1.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0};

Matrix busAt(double et) {
  Matrix c0, turn, c;
  eul2m_c(0.3, -0.2, 1.1, 3, 1, 3, c0.m);
  axisar_c(Axis, Rate * et, turn.m);
  mxmt_c(c0.m, turn.m, c.m);
  return c;
}

// The extra turn is applied on the left, about the bus's own Z axis. Being constant, it leaves the
// angular velocity in J2000 unchanged, so the record's rate holds with or without it.
CkSegmentData::Record recordAt(double et, double extraTurn = 0.0) {
  Matrix c = busAt(et), extra, turned;
  rotate_c(extraTurn, 3, extra.m);
  mxm_c(extra.m, c.m, turned.m);
  CkSegmentData::Record record;
  // Tags count milliseconds: 10 s becomes tick 10000.
  record.tag = 1000.0 * et;
  m2q_c(turned.m, record.q);
  for (int i = 0; i < 3; ++i) {
    record.av[i] = Rate * Axis[i];
  }
  return record;
}

std::vector<CkSegmentData::Record> recordsEvery(double step, double start, double stop) {
  std::vector<CkSegmentData::Record> records;
  // The small margin keeps the record at stop when repeated addition of an inexact step lands just
  // above it.
  for (double et = start; et <= stop + 1e-9; et += step) {
    records.push_back(recordAt(et));
  }
  return records;
}

void expectMatrixNear(const double actual[3][3], const Matrix &expected, double tolerance, const std::string &what) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(actual[i][j], expected.m[i][j], tolerance) << what << " (" << i << "," << j << ")";
    }
  }
}

class PointingTest : public ToolkitFixture {
 protected:
  void SetUp() override {
    ToolkitFixture::SetUp();
    furnsh_c(writeKernel("craft.tsc", SclkKernelText::milliseconds(-90).text()).c_str());
    furnsh_c(writeKernel("craft.tf", Tavi::Testing::NavigationKernels::framesText()).c_str());
    ASSERT_FALSE(failed_c()) << longMessage();
  }

  // Takes start and stop in seconds and writes them as ticks. The data must already be laid out
  // for the given type, with its tags in ticks. Reference frame 1 is J2000.
  void loadCk(const std::string &name, int type, bool angularVelocity, double start, double stop,
              const std::vector<double> &data, int instrument = -90000) {
    DafWriter writer("DAF/CK", 2, 6);
    writer.segment({1000.0 * start, 1000.0 * stop}, {instrument, 1, type, angularVelocity ? 1 : 0}, data);
    furnsh_c(writer.write(folder() + "/" + name).c_str());
    ASSERT_FALSE(failed_c()) << longMessage();
  }

  Matrix rotation(const char *from, const char *to, double et) {
    // No entry of a rotation exceeds 1 in size, so a matrix left unwritten by a failed call cannot
    // pass for a result.
    Matrix r = {{{9, 9, 9}, {9, 9, 9}, {9, 9, 9}}};
    pxform_c(from, to, et, r.m);
    return r;
  }
};

// Between two tags of an interval the bus turns about a fixed axis at a
// constant rate, so a uniform turn is reproduced exactly; in the gap
// between intervals there is no pointing at all.
TEST_F(PointingTest, InterpolatedPointingFollowsAUniformTurn) {
  std::vector<CkSegmentData::Record> records = recordsEvery(10.0, 0.0, 50.0);
  std::vector<CkSegmentData::Record> later = recordsEvery(10.0, 70.0, 100.0);
  records.insert(records.end(), later.begin(), later.end());
  // The ten records form two intervals, 0 to 50 s and 70 to 100 s; each listed start equals the
  // tag of an interval's first record. The segment's own bounds span the gap, so only the interval
  // starts reveal it.
  loadCk("bus.bc", 3, true, 0.0, 100.0, CkSegmentData::interpolated(records, {0.0, 70000.0}, true));
  for (double et : {0.0, 3.3, 10.0, 49.99, 50.0, 70.0, 75.5, 100.0}) {
    expectMatrixNear(rotation("J2000", "CRAFT_BUS", et).m, busAt(et), 1e-14, "bus at " + std::to_string(et));
    EXPECT_FALSE(failed_c()) << et << ": " << longMessage();
  }
  Matrix offset;
  eul2m_c(10 * M_PI / 180, -20 * M_PI / 180, 30 * M_PI / 180, 1, 2, 3, offset.m);
  Matrix camera;
  // The offset takes camera to bus coordinates, so its transpose follows the J2000-to-bus matrix.
  mtxm_c(offset.m, busAt(33.0).m, camera.m);
  expectMatrixNear(rotation("J2000", "CRAFT_CAMERA", 33.0).m, camera, 1e-14, "camera through its offset");

  // The rate of C is -C [av]x.
  double xform[6][6];
  sxform_c("J2000", "CRAFT_BUS", 33.0, xform);
  Matrix c = busAt(33.0);
  double av[3] = {Rate * Axis[0], Rate * Axis[1], Rate * Axis[2]};
  double cross[3][3] = {{0, -av[2], av[1]}, {av[2], 0, -av[0]}, {-av[1], av[0], 0}};
  Matrix rate;
  mxm_c(c.m, cross, rate.m);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // The lower left block of a state transformation is the time derivative of the rotation.
      EXPECT_NEAR(xform[i + 3][j], -rate.m[i][j], 1e-16) << "rate (" << i << "," << j << ")";
    }
  }

  SpiceInt instrument = -90000, reference = 0;
  SpiceBoolean found = SPICEFALSE;
  double et = 3.3, columns[9];
  ckfrot_(&instrument, &et, columns, &reference, &found);
  EXPECT_TRUE(found);
  EXPECT_EQ(reference, 1);
  Matrix expected = busAt(3.3);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(columns[i + 3 * j], expected.m[j][i], 1e-14) << "ckfrot_ gives C^T column by column";
    }
  }
  et = 60.0;
  // In the gap this routine just reports nothing found, without an error; the frame request below
  // turns the same gap into one.
  ckfrot_(&instrument, &et, columns, &reference, &found);
  EXPECT_FALSE(found) << "the gap between intervals";
  EXPECT_FALSE(failed_c());
  rotation("J2000", "CRAFT_BUS", 60.0);
  EXPECT_EQ(shortMessage(), "SPICE(NOFRAMECONNECT)");
  // Clears the first error, so that the message checked next comes from the next request.
  reset_c();
  rotation("J2000", "CRAFT_BUS", 100.001);
  EXPECT_EQ(shortMessage(), "SPICE(NOFRAMECONNECT)") << "after the last tag";
}

// Rotations need no angular velocity; state transformations do, as the
// library's fallback from frmchg_ to refchg_ relies on.
TEST_F(PointingTest, SegmentsWithoutAngularVelocityServeRotationsOnly) {
  loadCk("bare.bc", 3, false, 0.0, 50.0, CkSegmentData::interpolated(recordsEvery(10.0, 0.0, 50.0), {0.0}, false));
  SpiceInt j2000 = 1, bus = -90000;
  double et = 12.5, columns[9], state[36];
  refchg_(&j2000, &bus, &et, columns);
  EXPECT_FALSE(failed_c()) << longMessage();
  Matrix expected = busAt(12.5);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // Here the result is C itself stored by columns, not the transpose that ckfrot_ gives.
      EXPECT_NEAR(columns[i + 3 * j], expected.m[i][j], 1e-14);
    }
  }
  frmchg_(&j2000, &bus, &et, state);
  EXPECT_EQ(shortMessage(), "SPICE(NOFRAMECONNECT)");
  EXPECT_EQ(longMessage(), "No pointing of the C-kernel frame CRAFT_BUS (instrument -90000) is loaded for the "
                           "ephemeris time 1.2500000000000E+01 with angular velocity.");
}

// Within an interval the bus turns at the stored rate from the pointing at
// the interval's start; an end shared by two intervals belongs to the one
// that starts there.
TEST_F(PointingTest, ConstantRateIntervalsTurnFromTheirStart) {
  // The last value is seconds per tick. At 20 s the turn since the start is 20000 * 0.001 * 0.01 =
  // 0.2 radians.
  CkSegmentData::Interval first = {0.0, 40000.0, {}, {Rate * Axis[0], Rate * Axis[1], Rate * Axis[2]}, 0.001};
  CkSegmentData::Interval second = {40000.0, 80000.0, {}, {Rate * Axis[0], Rate * Axis[1], Rate * Axis[2]}, 0.001};
  // The second interval starts 0.01 radians away from where the first one ends, so the result at
  // 40 s shows which of the two was used.
  CkSegmentData::Record start = recordAt(0.0), shifted = recordAt(40.0, 0.01);
  std::copy(start.q, start.q + 4, first.q);
  std::copy(shifted.q, shifted.q + 4, second.q);
  loadCk("rate.bc", 2, true, 0.0, 80.0, CkSegmentData::constantRate({first, second}));
  expectMatrixNear(rotation("J2000", "CRAFT_BUS", 20.0).m, busAt(20.0), 1e-14, "first interval");
  Matrix extra, expected;
  rotate_c(0.01, 3, extra.m);
  for (double et : {40.0, 60.0, 80.0}) {
    mxm_c(extra.m, busAt(et).m, expected.m);
    expectMatrixNear(rotation("J2000", "CRAFT_BUS", et).m, expected, 1e-14, "second interval at " + std::to_string(et));
  }
  rotation("J2000", "CRAFT_BUS", 80.5);
  EXPECT_EQ(shortMessage(), "SPICE(NOFRAMECONNECT)");
}

// The segment is packed by hand: all quaternions, then all tags, then the record count, here 5 * 4
// + 5 + 1 = 26 numbers.
TEST_F(PointingTest, DiscretePointingIsFoundAtItsTagsOnly) {
  std::vector<double> data;
  std::vector<CkSegmentData::Record> records = recordsEvery(5.0, 0.0, 20.0);
  for (const CkSegmentData::Record &r : records) {
    data.insert(data.end(), r.q, r.q + 4);
  }
  for (const CkSegmentData::Record &r : records) {
    data.push_back(r.tag);
  }
  data.push_back(static_cast<double>(records.size()));
  loadCk("discrete.bc", 1, false, 0.0, 20.0, data);
  expectMatrixNear(rotation("J2000", "CRAFT_BUS", 15.0).m, busAt(15.0), 1e-14, "at a tag");
  // One tick past the tag 15000.
  rotation("J2000", "CRAFT_BUS", 15.001);
  EXPECT_EQ(shortMessage(), "SPICE(NOFRAMECONNECT)") << "between tags, with no tolerance";
}

// A later file wins over an earlier one; a C-kernel ID is tied to a clock
// by CK_<id>_SCLK or by its spacecraft; an unknown data type is an error.
TEST_F(PointingTest, SegmentChoiceClocksAndUnknownTypes) {
  loadCk("first.bc", 3, true, 0.0, 50.0, CkSegmentData::interpolated(recordsEvery(10.0, 0.0, 50.0), {0.0}, true));
  std::vector<CkSegmentData::Record> shifted;
  for (double et = 0.0; et <= 50.0; et += 10.0) {
    shifted.push_back(recordAt(et, 0.02));
  }
  // The records reach from 0 to 50 s but the segment claims only 20 to 30 s, so at 35 s its
  // bounds, not its data, must send the search back to the first file.
  loadCk("second.bc", 3, true, 20.0, 30.0, CkSegmentData::interpolated(shifted, {0.0}, true));
  Matrix extra, expected;
  rotate_c(0.02, 3, extra.m);
  mxm_c(extra.m, busAt(25.0).m, expected.m);
  expectMatrixNear(rotation("J2000", "CRAFT_BUS", 25.0).m, expected, 1e-14, "the later file");
  expectMatrixNear(rotation("J2000", "CRAFT_BUS", 35.0).m, busAt(35.0), 1e-14, "outside the later segment's coverage");

  // OTHER borrows clock -90 through its CK variable. LOOSE names no clock, so its request must
  // fail on a missing kernel variable rather than on missing pointing.
  furnsh_c(writeKernel("other.tf",
                       "\\begindata\n"
                       "FRAME_OTHER = -91000\nFRAME_-91000_NAME = 'OTHER'\nFRAME_-91000_CLASS = 3\n"
                       "FRAME_-91000_CLASS_ID = -91000\nFRAME_-91000_CENTER = -91\n"
                       "CK_-91000_SCLK = -90\n"
                       "FRAME_LOOSE = -92\nFRAME_-92_NAME = 'LOOSE'\nFRAME_-92_CLASS = 3\n"
                       "FRAME_-92_CLASS_ID = -92\nFRAME_-92_CENTER = -92\n")
               .c_str());
  loadCk("other.bc", 3, true, 0.0, 50.0, CkSegmentData::interpolated(recordsEvery(10.0, 0.0, 50.0), {0.0}, true),
         -91000);
  expectMatrixNear(rotation("J2000", "OTHER", 12.0).m, busAt(12.0), 1e-14, "a clock named by CK_-91000_SCLK");
  EXPECT_FALSE(failed_c()) << longMessage();
  rotation("J2000", "LOOSE", 12.0);
  EXPECT_EQ(shortMessage(), "SPICE(KERNELVARNOTFOUND)");
  reset_c();
  // Loading succeeds; the type is refused only when pointing is requested. The first file also
  // covers 12 s, yet the error must surface instead of a fallback to it.
  loadCk("unknown.bc", 4, false, 0.0, 50.0, std::vector<double>(10, 0.0));
  rotation("J2000", "CRAFT_BUS", 12.0);
  EXPECT_EQ(shortMessage(), "SPICE(CKUNKNOWNDATATYPE)");
}

}
