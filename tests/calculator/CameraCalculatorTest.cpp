/*
 * Checks that the calculator's camera functions give exactly what a camera gives when it is asked
 * directly, and that they position the camera no more often than needed. The fixture installs a
 * camera maker for the time of a test, so a cube opened through it answers with a camera that
 * counts its SetImage calls. Expected values come from separate FramerCamera objects, which leave
 * that count alone. Some tests go through equations, prepared first and then run line by line,
 * while others drive CameraBuffers directly to see when a line is computed, held or dropped.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include <QString>
#include <QVector>

#include "Angle.h"
#include "Camera.h"
#include "CameraBuffers.h"
#include "Cube.h"
#include "CubeCalculator.h"
#include "CubeInfixToPostfix.h"
#include "Distance.h"
#include "ErrorExpectations.h"
#include "FramerCamera.h"
#include "FramerCube.h"
#include "IException.h"
#include "LineManager.h"
#include "NavigationKernels.h"
#include "PvlGroup.h"
#include "SpecialPixel.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! The framing camera, counting the image positions it is set to.
  class CountingCamera : public FramerCamera {
    public:
      explicit CountingCamera(Cube &cube) : FramerCamera(cube) {}

      bool SetImage(double sample, double line) override {
        // The count goes up before the failure test, so a failing call is counted too. It also
        // means that a failingPosition of 0 matches no call, as the count is at least 1 here.
        imagePositions++;
        if (imagePositions == failingPosition) {
          throw IException(IException::UnclassifiedError, "The shape model failed", TAVI_FILEINFO);
        }
        return FramerCamera::SetImage(sample, line);
      }

      // Calls of SetImage so far, whether they hit the target, miss it or throw. It is not reset
      // between steps, so the tests compare running totals.
      int imagePositions = 0;
      //! The count of positions at which SetImage fails, as a shape model may.
      int failingPosition = 0;
  };

  //! What one quantity of the camera is at the current position.
  using Reading = std::function<double(Camera &)>;

  // Reads one of the three local angles: 0 is phase, 1 is incidence and another value is emission.
  // The camera reports failure through a flag and not through the angles, so a failure is turned
  // into Null here, the same value expectedLine() gives for a sample off the target.
  double localAngle(Camera &camera, int which) {
    Angle phase;
    Angle incidence;
    Angle emission;
    bool success = false;
    camera.LocalPhotometricAngles(phase, incidence, emission, success);
    if (!success) {
      return Null;
    }
    return which == 0 ? phase.degrees() : which == 1 ? incidence.degrees() : emission.degrees();
  }

  /**
   * Framing-camera cubes of the test satellite in kernel mode whose cameras
   * count their image positions. The target is a Mars shrunk to a sphere of
   * 2300 km, so that an 8 x 8 image of the whole detector shows its limb, a
   * corner of the image on the planet and the rest, the centre included,
   * on the sky; at 2500 km the centre is on the planet.
   */
  class CameraCalculatorTest : public ::testing::Test {
    protected:
      static constexpr int Samples = 8;
      static constexpr int Lines = 8;

      // The maker is static state of Cube, not of one cube, so it has to be in place before a cube
      // of the test is first asked for its camera.
      void SetUp() override {
        Cube::setCameraMaker([](Cube &cube) { return std::make_shared<CountingCamera>(cube); });
      }

      // The maker outlives the fixture object. Left in place, it would hand counting cameras to
      // cubes of later tests in the same process.
      void TearDown() override {
        Cube::setCameraMaker(nullptr);
      }

      // Writes a constants file for the given radius, names it in the kernels group, makes a cube
      // with that group and opens it for reading. Both files take their name from the argument, so
      // two cubes of one test need different names. The fixture owns the cube, and the reference
      // stays valid when more are opened because the vector holds pointers: growing it moves the
      // pointers, not the cubes.
      Cube &openFramer(const QString &name, const QString &radius = "2300.0") {
        // The same radius goes in for all three axes, which is what makes the body a sphere.
        const QString text = "\\begindata\n"
                             "BODY499_POLE_RA = ( 317.68 0 0 )\n"
                             "BODY499_POLE_DEC = ( 52.88 0 0 )\n"
                             "BODY499_PM = ( 176.63 350.89198226 0 )\n"
                             "BODY499_RADII = ( " +
                             radius + " " + radius + " " + radius + " )\n";
        const std::string constants = NavigationKernels::writeText(
            m_folder.filePath(name + ".tpc").toStdString(), text.toStdString());
        const PvlGroup kernels = m_framer.navigation().kernelsGroup(
            {{"TargetAttitudeShape", QString::fromStdString(constants)}});
        const QString path =
            m_framer.kernelCube(name, FramerFrame{Samples, Lines, 128, 1, 1}, kernels);
        m_cubes.push_back(std::make_unique<Cube>());
        m_cubes.back()->open(path, "r");
        return *m_cubes.back();
      }

      // The cast is to a reference, so a camera that did not come from the fixture's maker ends
      // the test with std::bad_cast instead of giving a wrong count.
      static CountingCamera &countingCamera(Cube &cube) {
        return dynamic_cast<CountingCamera &>(*cube.camera());
      }

      //! The quantity at every sample of a line, by another camera of the cube.
      static std::vector<double> expectedLine(Camera &camera, int line, const Reading &reading) {
        std::vector<double> values;
        for (int s = 1; s <= Samples; s++) {
          // A sample whose position misses the target has no quantity to read, so the reading is
          // not called and Null takes its place. The list therefore has one entry per sample, with
          // sample s at index s - 1.
          values.push_back(camera.SetImage(s, line) ? reading(camera) : Null);
        }
        return values;
      }

      // Declared before m_framer, whose initializer reads its path, as members are built in order
      // of declaration. Destruction runs the other way, so the cubes go first and the folder that
      // holds their files goes last.
      TemporaryFolder m_folder;
      FramerCube m_framer{m_folder.path()};
      std::vector<std::unique_ptr<Cube>> m_cubes;
  };
}

// Ten functions are each compared over the 64 pixels of the image, which makes 640 comparisons
// split between hits and misses.
TEST_F(CameraCalculatorTest, CameraFunctionsGiveTheCameraQuantitiesOfEveryPixel) {
  Cube &image = openFramer("image.cub");
  struct Case {
    const char *infix;
    Reading reading;
  };
  const std::vector<Case> cases{
      {"pha(f1)", [](Camera &c) { return c.PhaseAngle(); }},
      {"ina(f1)", [](Camera &c) { return c.IncidenceAngle(); }},
      {"ema(f1)", [](Camera &c) { return c.EmissionAngle(); }},
      {"lat(f1)", [](Camera &c) { return c.UniversalLatitude(); }},
      {"lon(f1)", [](Camera &c) { return c.UniversalLongitude(); }},
      {"res(f1)", [](Camera &c) { return c.PixelResolution(); }},
      {"radius(f1)", [](Camera &c) { return c.LocalRadius().meters(); }},
      {"phal(f1)", [](Camera &c) { return localAngle(c, 0); }},
      {"inal(f1)", [](Camera &c) { return localAngle(c, 1); }},
      {"emal(f1)", [](Camera &c) { return localAngle(c, 2); }},
  };
  QVector<Cube *> inputs{&image};
  LineManager input(image);
  QVector<Buffer *> buffers{&input};
  // A camera apart from the one the calculator takes from the cube, so neither side can disturb
  // the position the other has set.
  FramerCamera reference(image);
  int hits = 0;
  int misses = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.infix);
    CubeCalculator calculator;
    calculator.prepareCalculations(CubeInfixToPostfix().convert(c.infix), inputs, &image);
    for (int line = 1; line <= Lines; line++) {
      input.SetLine(line);
      image.read(input);
      const std::vector<double> expected = expectedLine(reference, line, c.reading);
      const QVector<double> actual = calculator.runCalculations(buffers, line, 1);
      ASSERT_EQ(Samples, actual.size());
      for (int s = 0; s < Samples; s++) {
        // The comparison is exact, without a tolerance, because both sides compute the same
        // quantity at the same image position. Samples off the target must come out as the pixel
        // value Null, not as NaN.
        EXPECT_EQ(expected[size_t(s)], actual[s]) << "sample " << s + 1 << " line " << line;
        (expected[size_t(s)] == Null ? misses : hits)++;
      }
    }
  }
  // Without both kinds of pixel the loop could pass while testing only half of the behaviour:
  // values on the planet, or Null on the sky.
  EXPECT_GT(hits, 0);
  EXPECT_GT(misses, 0);
}

TEST_F(CameraCalculatorTest, CentreAnglesAreConstantsOfTheImageCentre) {
  Cube &image = openFramer("image.cub", "2500.0");
  FramerCamera camera(image);
  // Pixel centres lie at whole numbers, so the middle of 8 samples is 8 * 0.5 + 0.5 = 4.5, between
  // samples 4 and 5. The larger radius given above is needed for this position to hit the planet.
  ASSERT_TRUE(camera.SetImage(Samples * 0.5 + 0.5, Lines * 0.5 + 0.5));
  const double phase = camera.PhaseAngle();
  const double incidence = camera.IncidenceAngle();
  const double emission = camera.EmissionAngle();

  CubeCalculator calculator;
  QVector<Cube *> inputs{&image};
  calculator.prepareCalculations(
      CubeInfixToPostfix().convert("phac(f1) * 10000 + inac(f1) * 100 + emac(f1)"), inputs,
      &image);
  // The centre was computed once, at preparation.
  EXPECT_EQ(3, countingCamera(image).imagePositions);
  // No input line is needed at run time: the three angles are already constants, so the equation
  // yields one value and not a line of 8.
  QVector<Buffer *> none;
  EXPECT_EQ((QVector<double>{phase * 10000 + incidence * 100 + emission}),
            calculator.runCalculations(none, 1, 1));
  // Still 3, one position for each of the three centre operators, so running the equation did not
  // touch the camera.
  EXPECT_EQ(3, countingCamera(image).imagePositions);

  // With the default radius the centre of this image is on the sky, so there are no centre angles
  // to compute and preparation has to fail.
  Cube &sky = openFramer("sky.cub");
  QVector<Cube *> both{&image, &sky};
  for (const char *token : {"phac", "inac", "emac"}) {
    // The cube is second in the list, so it is f2 in the equation, and the message must name it
    // that way.
    expectError(
        [&] { calculator.prepareCalculations(QString("f2 ") + token, both, &image); },
        IException::UnclassifiedError,
        QString("Unable to compute illumination angles at image center for operator [") + token +
            "] using input file [f2]");
  }
}

TEST_F(CameraCalculatorTest, SeveralCameraOperatorsOnACubeMakeOneCameraPassPerLine) {
  Cube &first = openFramer("first.cub");
  Cube &second = openFramer("second.cub");
  QVector<Cube *> inputs{&first, &second};
  CubeCalculator calculator;
  calculator.prepareCalculations(
      CubeInfixToPostfix().convert(
          "pha(f1) + ina(f1) * ema(f1) - lat(f1) + phal(f1) + inal(f1) + pha(f2) + res(f2)"),
      inputs, &first);
  CountingCamera &firstCamera = countingCamera(first);
  CountingCamera &secondCamera = countingCamera(second);
  // Functions of the pixel, unlike those of the image centre, leave the camera alone until a line
  // is run.
  EXPECT_EQ(0, firstCamera.imagePositions);

  LineManager one(first);
  LineManager two(second);
  QVector<Buffer *> buffers{&one, &two};
  for (int line = 1; line <= 3; line++) {
    // Every band of a line asks for the line again.
    for (int band = 1; band <= 2; band++) {
      // Both managers are set to the line without a band, so the same pixels are read for band 1
      // and band 2 and only the band passed to the calculator changes.
      one.SetLine(line);
      two.SetLine(line);
      first.read(one);
      second.read(two);
      const QVector<double> values = calculator.runCalculations(buffers, line, band);
      ASSERT_EQ(Samples, values.size());
      EXPECT_EQ(Samples * line, firstCamera.imagePositions) << "line " << line << " band " << band;
      EXPECT_EQ(Samples * line, secondCamera.imagePositions) << "line " << line << " band " << band;
    }
  }

  // The sum of the same quantities by cameras of their own.
  FramerCamera firstReference(first);
  FramerCamera secondReference(second);
  const std::vector<double> pha = expectedLine(firstReference, 3, [](Camera &c) { return c.PhaseAngle(); });
  const std::vector<double> ina =
      expectedLine(firstReference, 3, [](Camera &c) { return c.IncidenceAngle(); });
  const std::vector<double> ema =
      expectedLine(firstReference, 3, [](Camera &c) { return c.EmissionAngle(); });
  const std::vector<double> lat =
      expectedLine(firstReference, 3, [](Camera &c) { return c.UniversalLatitude(); });
  const std::vector<double> phal = expectedLine(firstReference, 3, [](Camera &c) { return localAngle(c, 0); });
  const std::vector<double> inal = expectedLine(firstReference, 3, [](Camera &c) { return localAngle(c, 1); });
  const std::vector<double> res =
      expectedLine(secondReference, 3, [](Camera &c) { return c.PixelResolution(); });
  const QVector<double> values = calculator.runCalculations(buffers, 3, 1);
  EXPECT_EQ(Samples * 3, firstCamera.imagePositions);
  for (int s = 0; s < Samples; s++) {
    const size_t i = size_t(s);
    // Null in one operand makes the whole sum Null, and the local angles can fail where the phase
    // angle exists, hence the second test. The second pha[i] stands for pha(f2): both cubes are
    // made with the same arguments, so their phase angles agree. The terms are added in the order
    // of the equation because floating-point sums depend on it and the comparison is exact.
    const double expected = pha[i] == Null ? Null
                            : phal[i] == Null
                                ? Null
                                : pha[i] + ina[i] * ema[i] - lat[i] + phal[i] + inal[i] + pha[i] +
                                      res[i];
    EXPECT_EQ(expected, values[s]) << "sample " << s + 1;
  }
}

TEST_F(CameraCalculatorTest, CameraBuffersLoadALineOnceAndOnlyWhatIsEnabled) {
  Cube &image = openFramer("image.cub");
  CountingCamera camera(image);
  CameraBuffers buffers(&camera);
  buffers.enablePhaBuffer();
  // Enabling a quantity twice changes nothing: the counts below are still those of one pass.
  buffers.enablePhaBuffer();
  buffers.enableRadiusBuffer();

  // A quantity never enabled is null, after the enabled ones were loaded.
  EXPECT_EQ(nullptr, buffers.getEmaBuffer(4, Samples));
  // Asking for a quantity that was not enabled still loaded the line, at a cost of 8 positions.
  // The phase angles read next come from that same pass.
  EXPECT_EQ(Samples, camera.imagePositions);
  // Copied by value, so that a later load cannot change what the next checks compare against.
  const QVector<double> phases = *buffers.getPhaBuffer(4, Samples);
  ASSERT_EQ(Samples, phases.size());
  EXPECT_EQ(Samples, camera.imagePositions);

  // The same line again is the line held, whatever the sample count.
  EXPECT_EQ(phases, *buffers.getPhaBuffer(4, 2));
  // The line number alone decides whether a line is held. The 20 samples asked for here are
  // ignored and the 8 already loaded are returned.
  EXPECT_EQ(Samples, buffers.getRadiusBuffer(4, 20)->size());
  EXPECT_EQ(Samples, camera.imagePositions);

  // Enabled after the load, a quantity stays empty until another line.
  buffers.enableLatBuffer();
  EXPECT_TRUE(buffers.getLatBuffer(4, Samples)->isEmpty());
  EXPECT_EQ(Samples, buffers.getLatBuffer(5, Samples)->size());
  EXPECT_EQ(2 * Samples, camera.imagePositions);

  // No samples, no camera work.
  buffers.loadBuffers(6, 0);
  EXPECT_TRUE(buffers.getPhaBuffer(6, Samples)->isEmpty());
  EXPECT_EQ(2 * Samples, camera.imagePositions);

  FramerCamera reference(image);
  const std::vector<double> expected = expectedLine(reference, 5, [](Camera &c) {
    return c.LocalRadius().meters();
  });
  const QVector<double> radii = *buffers.getRadiusBuffer(5, Samples);
  for (int s = 0; s < Samples; s++) {
    // The buffers mark a sample off the target with NaN, while expectedLine() marks it with Null,
    // so the two cannot be compared directly.
    if (expected[size_t(s)] == Null) {
      EXPECT_TRUE(std::isnan(radii[s]));
    }
    else {
      EXPECT_EQ(expected[size_t(s)], radii[s]);
    }
  }
}

// A line whose pass failed part way is not held: asked for again, it is
// computed afresh rather than handed out half old.
TEST_F(CameraCalculatorTest, CameraBuffersHoldNoLineWhosePassFailed) {
  Cube &image = openFramer("image.cub");
  CountingCamera camera(image);
  CameraBuffers buffers(&camera);
  buffers.enablePhaBuffer();
  const QVector<double> line4 = *buffers.getPhaBuffer(4, Samples);

  camera.failingPosition = camera.imagePositions + Samples / 2;
  expectError([&] { buffers.getPhaBuffer(5, Samples); }, IException::UnclassifiedError,
              "The shape model failed");
  // The failure needs the count to equal 12 exactly, and it has now passed that, so this second
  // attempt goes through.
  const QVector<double> line5 = *buffers.getPhaBuffer(5, Samples);
  EXPECT_EQ(2 * Samples + Samples / 2, camera.imagePositions);

  FramerCamera reference(image);
  const std::vector<double> expected = expectedLine(reference, 5, [](Camera &c) {
    return c.PhaseAngle();
  });
  ASSERT_EQ(Samples, line5.size());
  for (int s = 0; s < Samples; s++) {
    if (expected[size_t(s)] == Null) {
      EXPECT_TRUE(std::isnan(line5[s])) << "sample " << s + 1;
    }
    else {
      EXPECT_EQ(expected[size_t(s)], line5[s]) << "sample " << s + 1;
    }
  }
  EXPECT_NE(line4, line5);
}

TEST_F(CameraCalculatorTest, AFunctionNeedingACameraRefusesACubeWithout) {
  Cube &image = openFramer("image.cub");
  QVector<Cube *> inputs{&image};
  // The cube is already open here, yet the new maker decides the outcome: the camera is made when
  // it is first asked for, not when the cube is opened.
  Cube::setCameraMaker([](Cube &) { return std::shared_ptr<Camera>(); });
  CubeCalculator calculator;
  const QString noCamera =
      "**ERROR** This function requires a camera and the input cube does not have one. You may "
      "need to run attachnav.";
  expectFailure([&] { calculator.prepareCalculations("f1 ina", inputs, &image); },
                IException::UnclassifiedError, noCamera + "\n" + noCamera);

  // The return type must be written out, since a lambda that only throws would be deduced to
  // return void and would not fit a maker that returns a camera.
  Cube::setCameraMaker([](Cube &) -> std::shared_ptr<Camera> {
    throw IException(IException::IoError, "No camera for this cube", TAVI_FILEINFO);
  });
  // A cube of its own, so that the failed request made to the first cube has no part in this
  // result.
  Cube other;
  other.open(image.fileName(), "r");
  QVector<Cube *> others{&other};
  // The maker's own exception must survive as the cause, on the line below the calculator's
  // message.
  expectFailure([&] { calculator.prepareCalculations("f1 emac", others, &image); },
                IException::UnclassifiedError,
                noCamera + "\n**I/O ERROR** No camera for this cube.");
}

