// Repeated loads of one text kernel through furnsh_c, as a script that loads
// its kernels once per image makes them: 10,000 loads of a planetary
// constants kernel of 126 KB (the mission's constants and those of many
// other bodies, with comments), the time and the memory they take, the time
// of one unload after them, and the time of making and dropping a camera in
// kernel mode (its navigation loads the same kernel with the others and
// unloads them) before and after the loads. A plain program: run it by hand.

#include <malloc.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "../BenchmarkMain.h"
#include "../ProcessStatus.h"
#include "Cube.h"
#include "FramerCube.h"
#include "NaifToolkit.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  const int Loads = 10000;
  const size_t KernelBytes = 126 * 1024;

  double milliseconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }

  //! The mission's constants, then comments and constants of other bodies up to the size.
  QString largeConstantsKernel(const QString &folder, const QString &missionConstants) {
    QFile mission(missionConstants);
    mission.open(QIODevice::ReadOnly);
    std::string text = "KPL/PCK\n" + mission.readAll().toStdString() + "\n";
    for (int body = 1000; text.size() < KernelBytes; body++) {
      const std::string prefix = "BODY" + std::to_string(body);
      text += "\\begintext\n   Constants of body " + std::to_string(body) +
              ", from a survey of its shape and spin.\n\\begindata\n";
      text += "   " + prefix + "_RADII = ( 10.25 9.75 8.5 )\n";
      text += "   " + prefix + "_POLE_RA = ( 317.68143 -0.1061 0. )\n";
      text += "   " + prefix + "_POLE_DEC = ( 52.88650 -0.0609 0. )\n";
      text += "   " + prefix + "_PM = ( 176.630 350.89198226 0. )\n";
    }
    const QString path = folder + "/constants.tpc";
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text.data(), qint64(text.size()));
    return path;
  }

  //! The median time of making the cube's camera and dropping it with the cube.
  double cameraMilliseconds(const QString &cube) {
    std::vector<double> times;
    for (int i = 0; i < 21; i++) {
      const auto start = std::chrono::steady_clock::now();
      {
        Cube opened;
        opened.open(cube, "r");
        opened.camera();
      }
      times.push_back(milliseconds(start));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
  }

  void check(const char *what) {
    if (failed_c()) {
      char message[1841];
      getmsg_c("LONG", sizeof(message), message);
      std::fprintf(stderr, "%s: %s\n", what, message);
      std::exit(1);
    }
  }
}

int main() {
  QTemporaryDir root(QDir::tempPath() + "/tavi-bench-plugins-XXXXXX");
  Bench::useSourceTreeRootWithPlugins(root, TAVI_PLUGIN_BUILD_DIR);
  QTemporaryDir folder(QDir::tempPath() + "/tavi-bench-loads-XXXXXX");
  FramerCube framer(folder.path());
  const NavigationCube &navigation = framer.navigation();
  const QString constants = largeConstantsKernel(
      folder.path(), navigation.kernelsGroup().findKeyword("TargetAttitudeShape")[0]);
  const QString cube = framer.kernelCube("image.cub", FramerCube::Frame(),
                                         navigation.kernelsGroup({{"TargetAttitudeShape", constants}}));
  const double cameraBefore = cameraMilliseconds(cube);

  const std::string path = constants.toStdString();
  const size_t heldBefore = mallinfo2().uordblks;
  const long residentBefore = Bench::processStatusKilobytes("VmRSS:");
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < Loads; i++) {
    furnsh_c(path.c_str());
  }
  const double loading = milliseconds(start);
  check("furnsh_c");
  const double held = double(mallinfo2().uordblks - heldBefore) / 1048576.0;
  const double resident = double(Bench::processStatusKilobytes("VmRSS:") - residentBefore) / 1024.0;

  const double cameraAfter = cameraMilliseconds(cube);
  start = std::chrono::steady_clock::now();
  unload_c(path.c_str());
  const double unloading = milliseconds(start);
  check("unload_c");

  std::printf("%d loads of a %.0f KB text kernel: %.0f ms (%.3f ms a load); the pool then holds %.1f MB more"
              " (resident %.1f MB more)\n",
              Loads, KernelBytes / 1024.0, loading, loading / Loads, held, resident);
  std::printf("one unload after them: %.2f ms\n", unloading);
  std::printf("a camera made and dropped: %.2f ms before the loads, %.2f ms after them\n", cameraBefore,
              cameraAfter);
  kclear_c();
  return 0;
}
