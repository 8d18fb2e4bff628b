// Writes the seed corpora of the stereo tool's files: chips saved as the
// measuring widget saves them (Chip::Write: a textured chip with every
// special pixel, a chip of one pixel, one of the widget's own size and one
// near 1 MiB) for ChipFileFuzzer, and elevation files laid out field for
// field as the stereo tool writes them (its header, then a line a point:
// six significant digits, or six decimals for the radius and elevations)
// for StereoCsvFuzzer: header only, three points, and 8,000 points (each largest seed under 1 MiB).
//   tavi_fuzz_stereo_seeds CORPUS
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include <QString>
#include <QStringList>

#include "Chip.h"
#include "SpecialPixel.h"

using namespace Tavi;

namespace {
  std::string corpus;

  void writeChip(int samples, int lines, const std::string &name, bool specials) {
    Chip chip(samples, lines);
    const double special[] = {Null, Lrs, Lis, Hrs, His};
    for (int l = 1; l <= lines; l++) {
      for (int s = 1; s <= samples; s++) {
        chip.SetValue(s, l, 100.0 * std::sin(0.3 * s) * std::cos(0.2 * l) + s - l);
      }
    }
    if (specials) {
      for (int i = 0; i < 5 && i < samples * lines; i++) {
        chip.SetValue(1 + i % samples, 1 + i / samples, special[i]);
      }
    }
    chip.Write(QString::fromStdString(corpus + "/ChipFileFuzzer/" + name));
  }

  QString general(double value) { return QString::number(value, 'g', 6); }
  QString fixed(double value) { return QString::number(value, 'f', 6); }

  void writeElevations(int points, const std::string &name) {
    std::ofstream out(corpus + "/StereoCsvFuzzer/" + name);
    out << "Point ID, Latitude, Longitude, Radius, Elevation, Elevation Error, Image 1, "
           "Sample, Line, Image  2, Sample, Line\n";
    for (int i = 0; i < points; i++) {
      const QStringList fields = {"StereoPoint" + QString::number(i + 1),
                                  general(-12.5 + 0.001 * i),
                                  general(237.25 + 0.002 * i),
                                  fixed(3396190.0 + i),
                                  fixed(-1250.5 + 0.25 * i),
                                  fixed(12.75),
                                  "left_image.cub",
                                  general(100.5 + i % 900),
                                  general(200.25 + i / 900),
                                  "right_image.cub",
                                  general(98.125 + i % 900),
                                  general(203.5 + i / 900)};
      out << fields.join(",").toStdString() << "\n";
    }
  }
}

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS\n", argv[0]);
    return 1;
  }
  corpus = argv[1];
  writeChip(16, 16, "chip-textured.cub", true);
  writeChip(1, 1, "chip-one-pixel.cub", false);
  writeChip(301, 301, "chip-widget-size.cub", true);
  writeChip(480, 480, "chip-large.cub", false);
  writeElevations(0, "elevations-header-only.csv");
  writeElevations(3, "elevations-three.csv");
  writeElevations(8000, "elevations-large.csv");
  return 0;
}
