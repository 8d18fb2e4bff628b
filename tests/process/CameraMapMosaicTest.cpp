#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "../camera/CameraPlugins.h"
#include "Camera.h"
#include "CameraImageProjection.h"
#include "Cube.h"
#include "CubeAttributeOutput.h"
#include "FileList.h"
#include "FramerCube.h"
#include "IString.h"
#include "LineManager.h"
#include "MappingLabels.h"
#include "ProcessCubes.h"
#include "ProcessMapMosaic.h"
#include "Projection.h"
#include "SpecialPixel.h"
#include "TProjection.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  /**
   * Two images of one FRAMER exposure side by side on the detector: the
   * first over detector samples 1 to 640, the second over 385 to 1024, so
   * that the first's samples 13 to 20 see what the second's 1 to 8 see.
   * A pixel of 32 detector pixels covers about 3.5 km of Mars.
   */
  const FramerFrame West{20, 32, 32, 1, 1};
  const FramerFrame East{20, 32, 32, 385, 1};
  constexpr int WestSamplesBeforeEast = 12;

  //! Each image's pixels tell the image and the position they come from.
  double westValue(int sample, int line) {
    return 10000.0 + 100.0 * line + sample;
  }

  double eastValue(int sample, int line) {
    return 20000.0 + 100.0 * line + sample;
  }

  //! Under half an image pixel: a map pixel holds the image pixel that its centre lies in.
  constexpr double MapResolution = 1000.0;

  class CameraMapMosaicTest : public ::testing::Test {
    protected:
      void SetUp() override {
        installCameraPlugins();
      }

      QString image(const QString &name, const FramerFrame &frame, double (*value)(int, int)) {
        const QString path = m_framer.kernelCube(name, frame);
        Cube cube;
        cube.open(path, "rw");
        LineManager line(cube);
        for (line.first(); !line.atEnd(); line.advance()) {
          for (int i = 0; i < line.size(); i++) {
            line[i] = value(i + 1, line.Line());
          }
          cube.write(line);
        }
        return path;
      }

      //! An equirectangular map template centred on the middle of the image.
      static Pvl mapTemplate(Camera &camera) {
        EXPECT_TRUE(camera.SetImage(camera.Samples() / 2.0 + 0.5, camera.Lines() / 2.0 + 0.5));
        return labelOf(triaxialMapping(
            "Equirectangular",
            {{"MinimumLatitude", QString()},
             {"MaximumLatitude", QString()},
             {"MinimumLongitude", QString()},
             {"MaximumLongitude", QString()},
             {"CenterLongitude", toString(std::round(camera.UniversalLongitude()))},
             {"CenterLatitude", "0.0"},
             {"PixelResolution", toString(MapResolution)}}));
      }

      QString projected(const QString &imageFile, const Pvl &mapping, const QString &name) {
        const QString path = m_folder.filePath(name);
        Cube image(imageFile);
        CameraImageProjection projection(image, mapping);
        projection.write(path, Interpolator::NearestNeighborKernel)->close();
        EXPECT_GT(projection.samples(), 20);
        EXPECT_GT(projection.lines(), 32);
        return path;
      }

      TemporaryFolder m_folder;
      FramerCube m_framer{m_folder.path()};
  };
}

TEST_F(CameraMapMosaicTest, ImagesMosaicWhereTheirGroundPointsProject) {
  const QString west = image("west.cub", West, westValue);
  const QString east = image("east.cub", East, eastValue);
  Cube westCube;
  westCube.open(west);
  Camera &westCamera = *westCube.camera();
  const Pvl map = mapTemplate(westCamera);

  FileList inputs;
  inputs.append(FileName(projected(west, map, "west.map.cub")));
  inputs.append(FileName(projected(east, map, "east.map.cub")));
  const QString mosaicFile = m_folder.filePath("mosaic.cub");
  {
    ProcessMapMosaic mosaic;
    // The images hold no BandBin group to match.
    mosaic.SetBandBinMatch(false);
    CubeAttributeOutput real = realOutput();
    mosaic.SetOutputCube(inputs, real, mosaicFile);
    for (const FileName &input : inputs) {
      EXPECT_TRUE(mosaic.StartProcess(input.expanded()));
    }
    mosaic.EndProcess();
  }

  Cube mosaic;
  mosaic.open(mosaicFile);
  TProjection &mosaicMap = dynamic_cast<TProjection &>(*mosaic.projection());
  const std::vector<double> pixels = cubePixels(mosaicFile);

  // Ground points at image pixel centres, taken through the west camera;
  // the east image's pixel s sees what the west image's s + 12 sees.
  struct Case {
    const char *name;
    double westSample;
    double westLine;
    double expected;
  };
  const Case cases[] = {
      {"west only", 4.0, 10.0, westValue(4, 10)},
      {"west only, near its corner", 2.0, 31.0, westValue(2, 31)},
      {"overlap: the later input lies on top", 15.0, 5.0, eastValue(15 - WestSamplesBeforeEast, 5)},
      {"overlap, at its far edge", 20.0, 28.0, eastValue(20 - WestSamplesBeforeEast, 28)},
      {"east only", 29.0, 20.0, eastValue(29 - WestSamplesBeforeEast, 20)},
      {"beyond both, inside the mosaic's box", 16.0, -3.0, Null},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(westCamera.SetImage(c.westSample, c.westLine));
    ASSERT_TRUE(mosaicMap.SetUniversalGround(westCamera.UniversalLatitude(),
                                             westCamera.UniversalLongitude()));
    const int sample = int(std::lround(mosaicMap.WorldX()));
    const int line = int(std::lround(mosaicMap.WorldY()));
    ASSERT_GE(sample, 1);
    ASSERT_LE(sample, mosaic.sampleCount());
    ASSERT_GE(line, 1);
    ASSERT_LE(line, mosaic.lineCount());
    const double pixel = pixels[size_t(line - 1) * mosaic.sampleCount() + sample - 1];
    if (IsNullPixel(c.expected)) {
      EXPECT_TRUE(IsNullPixel(pixel)) << pixel;
    }
    else {
      EXPECT_EQ(c.expected, pixel);
    }
  }
}
