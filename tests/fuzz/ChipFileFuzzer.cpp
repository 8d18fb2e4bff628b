// A chip file as the measuring widget saves it (a one-band Real cube written
// by Chip::Write), opened again the way the widget's chip views load a cube:
// a chip tacked at the cube's middle, a corner and a point the input chooses
// (inside or past the edges), loaded plain and turned and zoomed as the
// views' dial and zoom buttons do, then extracted and checked for valid data.
// A chip that loads the file pixel for pixel is written again and must read
// back into the same values. Only the library's own errors may end any of
// this; a second band, when the file has one, is loaded too.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Chip.h"
#include "Cube.h"
#include "FuzzEnvironment.h"
#include "IException.h"

using namespace Tavi;
using Tavi::Fuzzing::FuzzEnvironment;

namespace {
  // A chip of a file up to this many pixels on a side is written back and
  // compared; larger files are only loaded into smaller chips.
  const int RoundTripSide = 256;

  bool sameValue(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
  }

  //! Runs one load; the library's error ends that load only.
  template <typename Load>
  bool attempt(Load load) {
    try {
      load();
      return true;
    }
    catch (IException &) {
      return false;
    }
  }

  //! A chip of the file's own size, tacked so that each chip pixel is the cube's pixel.
  bool loadWhole(Cube &cube, Chip &chip) {
    return attempt([&] {
      chip.SetSize(cube.sampleCount(), cube.lineCount());
      chip.TackCube(chip.TackSample(), chip.TackLine());
      chip.Load(cube);
    });
  }

  void checkRoundTrip(Cube &cube) {
    if (cube.sampleCount() > RoundTripSide || cube.lineCount() > RoundTripSide) return;
    Chip first;
    if (!loadWhole(cube, first)) return;
    const QString copy = FuzzEnvironment::scratchFolder() + "/written.cub";
    if (!attempt([&] { first.Write(copy); })) return;

    Cube again;
    Chip second;
    if (!attempt([&] { again.open(copy); }) || !loadWhole(again, second)) {
      FuzzEnvironment::fail("a written chip does not load again", copy.toStdString());
    }
    for (int l = 1; l <= first.Lines(); l++) {
      for (int s = 1; s <= first.Samples(); s++) {
        if (!sameValue(first.GetValue(s, l), second.GetValue(s, l))) {
          FuzzEnvironment::fail("a written chip reads back another value",
                                std::to_string(s) + ", " + std::to_string(l));
        }
      }
    }
  }

  void loadViews(Cube &cube, uint64_t choice) {
    const int samples = 1 + int(choice % 64);
    const int lines = 1 + int((choice >> 6) % 64);
    const double chosenSample = double(int64_t((choice >> 12) % 4096) - 1024) + 0.25;
    const double chosenLine = double(int64_t((choice >> 24) % 4096) - 1024) + 0.75;
    const double turn = double((choice >> 36) % 360);
    const double zooms[] = {0.25, 0.5, 2.0, 4.0};
    const double zoom = zooms[(choice >> 45) % 4];
    const double middleSample = (cube.sampleCount() + 1) / 2.0;
    const double middleLine = (cube.lineCount() + 1) / 2.0;
    const double tacks[][2] = {{middleSample, middleLine},
                               {1.0, 1.0},
                               {double(cube.sampleCount()), double(cube.lineCount())},
                               {chosenSample, chosenLine}};

    Chip chip(samples, lines);
    for (const auto &tack : tacks) {
      chip.TackCube(tack[0], tack[1]);
      attempt([&] { chip.Load(cube); });
      attempt([&] { chip.Load(cube, turn, zoom); });
      if (cube.bandCount() > 1) attempt([&] { chip.Load(cube, 0.0, 1.0, 2); });
      chip.IsValid(50.0);
      attempt([&] { chip.Extract(std::max(1, samples / 2), std::max(1, lines / 2),
                                 chip.TackSample(), chip.TackLine()); });
      chip.SetChipPosition(chip.TackSample() + 0.5, chip.TackLine() - 0.5);
      chip.SetCubePosition(chip.CubeSample(), chip.CubeLine());
    }
  }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzEnvironment::prepare();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QString file = FuzzEnvironment::writeScratchFile("chip.cub", data, size);
  Cube cube;
  if (!attempt([&] { cube.open(file); })) return 0;
  loadViews(cube, FuzzEnvironment::hashOf(data, size));
  checkRoundTrip(cube);
  return 0;
}
