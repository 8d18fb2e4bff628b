/*
 * Runs control networks against three small FRAMER cubes written to a temporary folder, checking
 * the cameras, the measure counts and the residuals that result. The fixture makes the cubes and
 * their list, and addPoints fills a network with three points whose ignored flags decide the
 * counts expected later. SetImages makes the cameras that ComputeApriori and ComputeResiduals then
 * work through, so the tests call them in that order. The NetworkResiduals tests need no cubes or
 * cameras: they set residuals by hand under made-up serial numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QString>
#include <QStringList>

#include "../camera/CameraPlugins.h"
#include "Camera.h"
#include "CameraFactory.h"
#include "CameraObservationCube.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "ErrorExpectations.h"
#include "FramerCube.h"
#include "IException.h"
#include "PreferenceSetting.h"
#include "Progress.h"
#include "QtPrinting.h"
#include "SerialNumberList.h"
#include "SpecialPixel.h"
#include "TemporaryFolder.h"
#include "iTime.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  const FramerFrame Frame{64, 64, 16, 1, 1};

  ControlMeasure *measure(const QString &serial, double sample, double line, bool ignored = false) {
    ControlMeasure *m = new ControlMeasure;
    m->SetCubeSerialNumber(serial);
    m->SetCoordinate(sample, line);
    m->SetIgnored(ignored);
    return m;
  }

  // Adds the measures in list order. Nothing here frees the point or its measures, so the result
  // is meant to go straight to AddPoint.
  ControlPoint *point(const QString &id, const QList<ControlMeasure *> &measures,
                      bool ignored = false) {
    ControlPoint *p = new ControlPoint(id);
    for (ControlMeasure *m : measures) p->Add(m);
    p->SetIgnored(ignored);
    return p;
  }

  /**
   * Three FRAMER images a second apart, named by the installation's own
   * serial-number tables (TESTSAT/FRAMER/<start time>), and their list.
   */
  class NetworkCameras : public ::testing::Test {
    protected:
      void SetUp() override {
        installCameraPlugins();
        setPreference("DataDirectory", "TestSat", TAVI_SOURCE_DIR "/data/testsat");
        for (int i = 0; i < 3; i++) {
          QString serial;
          // The loop index is the time offset, which keeps the three serial numbers distinct.
          // Appending file and serial in step means m_files[i] and m_serials[i] describe the same
          // image.
          m_files << m_framer.timedStoredCube(QString("image%1.cub").arg(i), Frame, i, &serial);
          m_serials << serial;
        }
        m_list = m_folder.writeFile("images.lis", m_files.join("\n").toUtf8());
      }

      //! A, B and C are the three images.
      void addPoints(ControlNet &net) {
        const QString &a = m_serials[0], &b = m_serials[1], &c = m_serials[2];
        net.AddPoint(point("P1", {measure(a, 10.5, 20.5), measure(b, 12.0, 21.0)}));
        // The measure in C is ignored while P2 itself is not; in P3 the point is ignored and its
        // measures are not. This gives three counted measures in A, two in B and one in C.
        net.AddPoint(point("P2", {measure(a, 40.0, 30.0), measure(c, 44.0, 33.0, true),
                                  measure(b, 41.0, 30.5)}));
        net.AddPoint(point("P3", {measure(a, 30.0, 50.0), measure(c, 33.0, 52.0)}, true));
      }

      // Must stay ahead of m_framer, whose initializer reads m_folder.path(): members are built in
      // the order of their declaration.
      TemporaryFolder m_folder;
      FramerCube m_framer{m_folder.path()};
      QStringList m_files;
      QStringList m_serials;
      QString m_list;
  };
}

TEST_F(NetworkCameras, EveryMeasureGetsTheFramerCameraOfItsImage) {
  SerialNumberList list(m_list);
  ASSERT_EQ(3, list.size());
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(m_serials[i], list.serialNumber(i));
  }

  ControlNet net;
  addPoints(net);
  Progress progress;
  net.SetImages(list, &progress);
  EXPECT_EQ("Setting input images...", progress.Text());
  // One step per image, not per measure: the network holds seven measures.
  EXPECT_EQ(3, progress.MaximumSteps());

  for (int i = 0; i < 3; i++) {
    ASSERT_NE(nullptr, net.Camera(i));
    EXPECT_EQ(0, net.Camera(i)->GetCameraType());
    // Compares pointers, as the measures share the network's camera for their image instead of
    // having one each.
    for (ControlMeasure *m : net.GetMeasuresInCube(m_serials[i])) {
      EXPECT_EQ(net.Camera(i), m->Camera());
    }
  }
  EXPECT_NE(net.Camera(0), net.Camera(1));
  // The camera sees the image it was made for, through the cached navigation.
  ASSERT_TRUE(net.Camera(1)->SetImage(32.0, 32.0));
  EXPECT_GT(net.Camera(1)->PixelResolution(), 0.0);

  // The ignored measure in C is not counted; the ignored point's are.
  EXPECT_EQ(3, net.GetNumberOfValidMeasuresInImage(m_serials[0]));
  EXPECT_EQ(2, net.GetNumberOfValidMeasuresInImage(m_serials[1]));
  EXPECT_EQ(1, net.GetNumberOfValidMeasuresInImage(m_serials[2]));
  // A serial number that no image has counts 0 and raises no error.
  EXPECT_EQ(0, net.GetNumberOfValidMeasuresInImage("TESTSAT/FRAMER/elsewhen"));
  EXPECT_EQ(0, net.GetNumberOfTrueupRejectedMeasuresInImage(m_serials[0]));

  // A copy shares the cameras, which outlive the network they came from.
  auto copy = std::make_unique<ControlNet>(net);
  Tavi::Camera *shared = net.Camera(2);
  EXPECT_EQ(shared, copy->Camera(2));
  // The counts do not travel with the copy, though the cameras do: net gives 3 for this image, the
  // copy 0.
  EXPECT_EQ(0, copy->GetNumberOfValidMeasuresInImage(m_serials[0]));
  EXPECT_EQ(shared, copy->GetPoint("P3")->GetMeasure(m_serials[2])->Camera());
  // Clearing net and then assigning an empty network to it takes away its hold on the cameras in
  // both ways, so the SetImage call below relies on the copy's hold.
  net.clear();
  {
    ControlNet replaced;
    net = replaced;
  }
  EXPECT_TRUE(copy->Camera(2)->SetImage(20.0, 20.0));
}

TEST_F(NetworkCameras, AListFileAndASecondListAddTheirCameras) {
  ControlNet net;
  addPoints(net);
  net.SetImages(m_list);
  Tavi::Camera *first = net.Camera(0);
  net.IncrementNumberOfRejectedMeasuresInImage(m_serials[0]);

  // Loading the same list again appends: indices 0 to 2 keep the first cameras, 3 to 5 get new
  // ones, and 6 is the first index out of range.
  net.SetImages(m_list);
  EXPECT_EQ(first, net.Camera(0));
  EXPECT_NE(first, net.Camera(3));
  expectError([&]() { net.Camera(6); }, IException::ProgrammerError,
              "Camera index [6] out of range");
  expectError([&]() { ControlNet().Camera(0); }, IException::ProgrammerError,
              "Camera index [0] out of range");
  // The measures move to the camera made last for their image, here index 3 and no longer index 0.
  EXPECT_EQ(net.Camera(3), net.GetPoint("P1")->GetMeasure(m_serials[0])->Camera());
  // The counters start again, rather than adding up.
  EXPECT_EQ(3, net.GetNumberOfValidMeasuresInImage(m_serials[0]));
  EXPECT_EQ(0, net.GetNumberOfTrueupRejectedMeasuresInImage(m_serials[0]));
}

TEST_F(NetworkCameras, AMeasureWithoutItsImageFailsAfterTheCamerasAreMade) {
  // The third image is left out. P1 does not need it, so the first measure without an image is the
  // one in P2, and being ignored does not excuse it.
  SerialNumberList list(false);
  list.add(m_files[0]);
  list.add(m_files[1]);
  ControlNet net;
  addPoints(net);
  expectError([&]() { net.SetImages(list); }, IException::UserError,
              "Control point [P2], measure [" + m_serials[2] +
                  "] does not have a cube with a matching serial number");
  // The error does not undo the work before it: the cameras stay, and so does the link from P1's
  // measure.
  EXPECT_EQ(0, net.Camera(1)->GetCameraType());
  EXPECT_EQ(net.Camera(0), net.GetPoint("P1")->GetMeasure(m_serials[0])->Camera());
}

TEST_F(NetworkCameras, ACameraThatCannotBeMadeNamesItsCube) {
  PvlGroup instrument = FramerCube::instrumentGroup(Frame);
  // The changed InstrumentId is what sets this cube apart; its kernels and size are those of the
  // fixture's frame and navigation.
  instrument.findKeyword("InstrumentId").setValue("RAISING");
  const QString raising = m_framer.navigation().observationCube(
      "raising.cub", instrument, m_framer.navigation().kernelsGroup(), Frame.samples,
      Frame.lines);
  SerialNumberList list;
  list.add(m_files[0]);
  list.add(QString("RAISING/1"), raising);

  ControlNet net;
  try {
    net.SetImages(list);
    FAIL() << "no error";
  }
  catch (IException &e) {
    EXPECT_EQ(IException::UnclassifiedError, e.errorType());
    const QStringList lines = e.toString(false).split("\n");
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ("**ERROR** Unable to create camera for cube file " + raising + ".", lines[0]);
  }
  // The cube listed before the failing one keeps its camera.
  EXPECT_NE(nullptr, net.Camera(0));
}

TEST_F(NetworkCameras, AprioriPointsAndResidualsOverTheNetwork) {
  ControlNet net;
  addPoints(net);
  net.SetImages(m_list);
  EXPECT_EQ(0.0, net.GetMaximumResidual());

  net.ComputeApriori();
  EXPECT_TRUE(net.GetPoint("P1")->GetAprioriSurfacePoint().Valid());
  // P3 is an ignored point, so ComputeApriori gives it no surface point.
  EXPECT_FALSE(net.GetPoint("P3")->GetAprioriSurfacePoint().Valid());

  net.ComputeResiduals();
  double largest = 0.0;
  double sum = 0.0;
  for (const char *id : {"P1", "P2"}) {
    const ControlPoint *p = net.GetPoint(id);
    double pointSum = 0.0;
    int count = 0;
    for (int i = 0; i < p->GetNumMeasures(); i++) {
      if (p->GetMeasure(i)->IsIgnored()) continue;
      const double magnitude = p->GetMeasure(i)->GetResidualMagnitude();
      // A Null magnitude would spoil the sum below, so the test stops here.
      ASSERT_NE(Null, magnitude);
      largest = std::max(largest, magnitude);
      pointSum += magnitude;
      count++;
    }
    // The average is taken within each point first and then over the points, so a point with many
    // measures weighs no more than one with few. P2 has three measures but divides by 2, as its
    // measure in C is ignored.
    sum += pointSum / count;
  }
  EXPECT_GT(largest, 0.0);
  EXPECT_DOUBLE_EQ(largest, net.GetMaximumResidual());
  EXPECT_DOUBLE_EQ(sum / 2, net.AverageResidual());
}

namespace {
  // The coordinate does not matter to these tests; the residual does, and its magnitude is the
  // length of the pair, so (3, 4) gives 5.
  ControlMeasure *residual(const QString &serial, double sample, double line, bool ignored = false) {
    ControlMeasure *m = measure(serial, 1.0, 1.0, ignored);
    m->SetResidual(sample, line);
    return m;
  }
}

// A point without a valid residual has no average, and is not counted as
// its Null one.
TEST(NetworkResiduals, AveragesLeaveOutPointsWithoutResiduals) {
  ControlNet net;
  EXPECT_EQ(0.0, net.AverageResidual());
  net.AddPoint(point("P1", {residual("A", 3.0, 4.0), residual("B", 6.0, 8.0)}));
  net.AddPoint(point("P2", {residual("A", 0.0, 1.0), residual("C", 100.0, 0.0, true)}));
  net.AddPoint(point("Unmeasured", {measure("A", 1.0, 1.0), measure("B", 2.0, 2.0)}));
  net.AddPoint(point("AllIgnored", {residual("A", 30.0, 40.0, true)}));
  net.AddPoint(point("Ignored", {residual("A", 60.0, 80.0)}, true));

  // P1 averages 5 and 10 to 7.5, and P2 has just 1 because its 100 is ignored. The mean of the two
  // is 4.25; the other three points enter neither the sum nor the divisor.
  EXPECT_DOUBLE_EQ((7.5 + 1.0) / 2, net.AverageResidual());
  // Ignored points count for the largest residual, ignored measures do not.
  EXPECT_DOUBLE_EQ(100.0, net.GetMaximumResidual());

  for (const char *id : {"P1", "P2", "Unmeasured", "AllIgnored"}) {
    net.GetPoint(id)->SetIgnored(true);
  }
  // With no point left to average, the result is 0 and not a division by zero.
  EXPECT_EQ(0.0, net.AverageResidual());
}

TEST(NetworkResiduals, RejectedMeasureCountersNeverGoBelowZero) {
  ControlNet net;
  // A serial number not seen before starts at 0, and a decrement leaves it there.
  net.DecrementNumberOfRejectedMeasuresInImage("A");
  EXPECT_EQ(0, net.GetNumberOfTrueupRejectedMeasuresInImage("A"));
  net.IncrementNumberOfRejectedMeasuresInImage("A");
  net.IncrementNumberOfRejectedMeasuresInImage("A");
  EXPECT_EQ(2, net.GetNumberOfTrueupRejectedMeasuresInImage("A"));
  net.DecrementNumberOfRejectedMeasuresInImage("A");
  EXPECT_EQ(1, net.GetNumberOfTrueupRejectedMeasuresInImage("A"));
  // One rejection is left at this point, so the second of these calls would reach -1 if the
  // counter were not held at 0.
  net.DecrementNumberOfRejectedMeasuresInImage("A");
  net.DecrementNumberOfRejectedMeasuresInImage("A");
  EXPECT_EQ(0, net.GetNumberOfTrueupRejectedMeasuresInImage("A"));
}
