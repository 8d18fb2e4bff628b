// A statistics pass over one band of a Real cube, read line by line, beside
// the same values accumulated from memory; the pass should stay within 1.5
// times the in-memory figure. Also times the histogram's own data pass.

#include <chrono>
#include <cstdio>
#include <vector>

#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include "Cube.h"
#include "Histogram.h"
#include "LineManager.h"
#include "SpecialPixel.h"
#include "Statistics.h"

using namespace Tavi;

namespace {
  const int samples = 4096;
  const int lines = 2048;
  const double valueCount = double(samples) * lines;

  template <class Action>
  double nanosecondsPerValue(Action action) {
    action();
    auto start = std::chrono::steady_clock::now();
    action();
    auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count() / valueCount;
  }

  double valueAt(int sample, int line) {
    unsigned int bits = unsigned(sample) * 2654435761u ^ unsigned(line) * 40503u;
    return (bits >> 26) == 0 ? Null : double(bits % 4096);
  }

  /**
   * Runs from the build tree: the folder becomes the installation root, with
   * the source tree's system preferences pointing at its base data area.
   */
  void useSourceTreeData(const QTemporaryDir &root) {
    QFile source(TAVI_SOURCE_DIR "/data/TaviPreferences");
    source.open(QIODevice::ReadOnly);
    QByteArray preferences = source.readAll();
    preferences.replace("$TAVIROOT/data/base", TAVI_SOURCE_DIR "/data/base");
    QFile target(root.filePath("TaviPreferences"));
    target.open(QIODevice::WriteOnly);
    target.write(preferences);
    qputenv("TAVIROOT", root.path().toLocal8Bit());
  }
}

int main() {
  QTemporaryDir folder;
  if (!qEnvironmentVariableIsSet("TAVIROOT")) useSourceTreeData(folder);
  const QString name = folder.filePath("bench.cub");

  std::vector<double> values;
  values.reserve(size_t(valueCount));
  Cube cube;
  cube.setDimensions(samples, lines, 1);
  cube.setPixelType(Real);
  cube.create(name);
  LineManager writer(cube);
  for (int line = 1; line <= lines; line++) {
    writer.SetLine(line, 1);
    for (int sample = 0; sample < samples; sample++) {
      writer[sample] = valueAt(sample, line);
      values.push_back(writer[sample]);
    }
    cube.write(writer);
  }
  cube.close();
  cube.open(name);

  volatile double sink = 0.0;
  double inMemory = nanosecondsPerValue([&] {
    Statistics s;
    s.AddData(values.data(), unsigned(values.size()));
    sink = s.Sum();
  });
  double cubePass = nanosecondsPerValue([&] {
    Statistics s;
    LineManager reader(cube);
    for (int line = 1; line <= lines; line++) {
      reader.SetLine(line, 1);
      cube.read(reader);
      s.AddData(reader.DoubleData(), unsigned(reader.size()));
    }
    sink = s.Sum();
  });
  double histogram = nanosecondsPerValue([&] {
    Histogram h(cube, 1, nullptr, 1.0, 1.0, Null, Null, 4096, true);
    sink = h.Sum();
  });
  cube.close();

  std::printf("in-memory Statistics::AddData   %6.2f ns/value\n", inMemory);
  std::printf("cube band statistics pass       %6.2f ns/value (%.2f times in-memory)\n", cubePass,
              cubePass / inMemory);
  std::printf("cube band histogram, two passes %6.2f ns/value\n", histogram);
  return sink == 0.0 ? 1 : 0;
}
