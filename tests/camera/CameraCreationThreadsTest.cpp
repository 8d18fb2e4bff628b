#include <gtest/gtest.h>

#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Camera.h"
#include "CameraFactory.h"
#include "CameraPlugins.h"
#include "Cube.h"
#include "FramerCube.h"
#include "IException.h"
#include "NaifToolkit.h"
#include "PvlObject.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  constexpr int Threads = 4;
  constexpr int CamerasPerThread = 12;

  /**
   * What a camera made its geometry from and what it computes: the kernel
   * values it read (its stored keywords, whose focal-plane transform the
   * mission's frames kernel and instrument kernel both assign) and the
   * ground points and resolutions of a few pixels, to the last bit.
   */
  std::string fingerprintOf(Camera &camera) {
    std::ostringstream text;
    PvlObject keywords = camera.getStoredNaifKeywords();
    text << keywords << "\n";
    text.precision(17);
    const double positions[][2] = {{0.5, 0.5}, {64.5, 64.5}, {32.0, 32.0}, {10.25, 50.75}};
    for (const auto &position : positions) {
      if (camera.SetImage(position[0], position[1])) {
        text << camera.UniversalLatitude() << " " << camera.UniversalLongitude() << " "
             << camera.LocalRadius().meters() << " " << camera.PixelResolution() << "\n";
      }
      else {
        text << "no ground point\n";
      }
    }
    return text.str();
  }

  //! The fingerprint of the camera of a kernel-mode cube, or the error that stopped it.
  std::string cameraOf(const QString &path) {
    try {
      Cube cube;
      cube.open(path, "r");
      std::unique_ptr<Camera> camera = CameraFactory::Create(cube);
      return fingerprintOf(*camera);
    }
    catch (IException &e) {
      return "error: " + e.toString().toStdString();
    }
  }

  //! Lets the threads go at once, so that their constructions overlap.
  class StartingGate {
    public:
      void waitForAll(int count) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (++m_arrived == count) {
          m_open.notify_all();
        }
        m_open.wait(lock, [&] { return m_arrived >= count; });
      }

    private:
      std::mutex m_mutex;
      std::condition_variable m_open;
      int m_arrived = 0;
  };
}

// Cameras are made in batch on the thread pool, each from its own cube in
// kernel mode; whatever the others load meanwhile, each must come out as it
// does alone.
TEST(CameraCreationThreads, CamerasMadeOnFourThreadsAreTheSerialOnes) {
  installCameraPlugins();
  TemporaryFolder folder;
  FramerCube framer(folder.path());
  const FramerFrame frame{64, 64, 16, 1, 1};
  std::vector<QString> cubes;
  for (int i = 0; i < Threads * CamerasPerThread; i++) {
    cubes.push_back(framer.kernelCube(QString("image%1.cub").arg(i), frame));
  }
  const std::string serial = cameraOf(cubes[0]);
  ASSERT_EQ(serial.find("error"), std::string::npos) << serial;
  ASSERT_EQ(serial, cameraOf(cubes[1]));
  SpiceInt loadedBefore = 0;
  ktotal_c("ALL", &loadedBefore);

  std::vector<std::string> concurrent(cubes.size());
  StartingGate gate;
  std::vector<std::thread> threads;
  for (int t = 0; t < Threads; t++) {
    threads.emplace_back([&, t] {
      gate.waitForAll(Threads);
      for (int i = t; i < static_cast<int>(cubes.size()); i += Threads) {
        concurrent[static_cast<size_t>(i)] = cameraOf(cubes[static_cast<size_t>(i)]);
      }
    });
  }
  for (std::thread &thread : threads) {
    thread.join();
  }
  int differing = 0;
  for (size_t i = 0; i < cubes.size(); i++) {
    if (concurrent[i] != serial) {
      differing++;
      ADD_FAILURE() << "camera " << i << " differs from the serial one:\n"
                    << concurrent[i] << "\nserial:\n" << serial;
    }
  }
  EXPECT_EQ(0, differing);

  // Every camera unloaded what it loaded.
  SpiceInt loadedAfter = 0;
  ktotal_c("ALL", &loadedAfter);
  EXPECT_EQ(loadedBefore, loadedAfter);
}
