// Speed of serial numbers.
//
// 10^4 cube labels of one instrument (the test satellite's FRAMER, each with
// its own start time) are written as label files; their serial numbers are
// composed from the files through the installation's translation tables,
// beside reading the same files with Pvl alone, which composing has to do
// first and so is its limit. Composing must stay within 3 times the reads.
// Every translation table must be opened once in all, counted by the
// kernel's notifications on the tables' folders. Times are the least of
// three passes; the first pass, which meets the tables, is counted too.

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "Cube.h"
#include "FileOpenCounter.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SerialNumber.h"

using namespace Tavi;

namespace {
  using Clock = std::chrono::steady_clock;
  const int Labels = 10000;

  //! The label of a real FRAMER cube, written as text once per start time.
  QStringList writeLabels(const QString &folder) {
    const QString cubePath = folder + "/framer.cub";
    {
      Cube cube;
      cube.setDimensions(64, 64, 1);
      cube.create(cubePath);
      PvlGroup instrument("Instrument");
      instrument += PvlKeyword("SpacecraftName", "TESTSAT");
      instrument += PvlKeyword("InstrumentId", "FRAMER");
      instrument += PvlKeyword("TargetName", "Mars");
      instrument += PvlKeyword("StartTime", "2000-01-01T12:00:00.000");
      instrument += PvlKeyword("ExposureDuration", "10.0");
      instrument += PvlKeyword("Summing", "16");
      cube.putGroup(instrument);
      PvlGroup kernels("Kernels");
      kernels += PvlKeyword("NaifFrameCode", "-90001");
      kernels += PvlKeyword("LeapSecond", "$base/kernels/lsk/naif0012.tls");
      kernels += PvlKeyword("TargetAttitudeShape", "kernels/mars.tpc");
      kernels += PvlKeyword("TargetPosition", "Table");
      kernels += PvlKeyword("InstrumentPointing", "Table");
      kernels += PvlKeyword("InstrumentPosition", "Table");
      cube.putGroup(kernels);
      cube.close();
    }
    Pvl label(cubePath);
    QStringList files;
    for (int i = 0; i < Labels; i++) {
      const QString start = QString("2000-01-01T%1:%2:%3.000")
                                .arg(i / 3600, 2, 10, QChar('0'))
                                .arg(i / 60 % 60, 2, 10, QChar('0'))
                                .arg(i % 60, 2, 10, QChar('0'));
      label.findObject("TaviCube").findGroup("Instrument").findKeyword("StartTime").setValue(start);
      files << folder + QString("/label%1.lbl").arg(i);
      label.write(files.last());
    }
    return files;
  }

  template <typename Pass>
  double leastSeconds(Pass pass) {
    double least = 1e300;
    for (int run = 0; run < 3; run++) {
      const Clock::time_point start = Clock::now();
      pass();
      least = std::min(least, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return least;
  }
}

int main() {
  QTemporaryDir root(QDir::tempPath() + "/tavi-bench-serial-XXXXXX");
  if (!qEnvironmentVariableIsSet("TAVIROOT")) {
    QFile::copy(QString(TAVI_SOURCE_DATA_DIR) + "/TaviPreferences", root.filePath("TaviPreferences"));
    QFile::link(QString(TAVI_SOURCE_DATA_DIR), root.filePath("data"));
    qputenv("TAVIROOT", root.path().toLocal8Bit());
  }
  const QString data = qEnvironmentVariable("TAVIROOT") + "/data";
  QTemporaryDir folder(QDir::tempPath() + "/tavi-bench-labels-XXXXXX");
  const QStringList files = writeLabels(folder.path());

  Testing::FileOpenCounter opens({data + "/base/translations", data + "/testsat/translations"});
  QString last;
  const double compose = leastSeconds([&]() {
    for (const QString &file : files) last = SerialNumber::Compose(file);
  });
  int read = 0;
  const double plain = leastSeconds([&]() {
    for (const QString &file : files) read += Pvl(file).objects();
  });

  std::printf("Serial numbers of %d labels of one instrument (last %s):\n", Labels,
              last.toLatin1().constData());
  std::printf("  composed from the files %8.0f labels/s, read with Pvl alone %8.0f labels/s: "
              "%.2f times the reads' time (limit 3)\n",
              Labels / compose, Labels / plain, compose / plain);
  const QMap<QString, int> counts = opens.take();
  int total = 0;
  for (auto count = counts.cbegin(); count != counts.cend(); ++count) {
    std::printf("  %s opened %d time(s)\n", QFileInfo(count.key()).fileName().toLatin1().constData(),
                count.value());
    total += count.value();
  }
  std::printf("  %d table(s) opened, %d open(s) in all, over %d compositions\n", counts.size(),
              total, 3 * Labels);
  return read > 0 ? 0 : 1;
}
