// An equalization statistics file imported by a driver over three projected
// two-band cubes whose FROM list names them through the variable
// $EQUALFUZZ. A file that imports gives a correction for every input and
// band; what the driver then writes imports again to the same corrections
// (to the 14 digits the file keeps), and what that import writes imports to
// the same text. A file that is refused leaves the corrections imported
// before it as they were.
//
// The first written text need not be the second: the shared number text
// writes values at a magnitude boundary in one form and their 14-digit
// rounding in another (9999999999999.96 as "10000000000000.0", which reads
// back as 1e13 and is written "10000000000000").
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>
#include <memory>

#include <QFile>

#include "../equalization/MosaicMapping.h"
#include "Cube.h"
#include "Equalization.h"
#include "FuzzEnvironment.h"
#include "IException.h"
#include "IString.h"
#include "LineManager.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

using namespace Tavi;
using Tavi::Fuzzing::FuzzEnvironment;

namespace {
  const int Bands = 2;

  std::unique_ptr<Equalization> theDriver;
  //! Imports what theDriver writes; it never calculates, so it writes what it imported last.
  std::unique_ptr<Equalization> theReader;

  //! A 16 x 16 cube of the mosaic's map, its first pixel at mosaic sample ox + 1.
  void makeCube(const QString &path, int ox) {
    Cube cube;
    cube.setDimensions(16, 16, Bands);
    cube.setPixelType(Real);
    cube.create(path);
    LineManager line(cube);
    for (line.first(); !line.atEnd(); line.advance()) {
      for (int i = 0; i < line.size(); i++) {
        line[i] = 100.0 + ((i + line.Line()) % 2 ? 1.0 : -1.0) * line.Band();
      }
      cube.write(line);
    }
    cube.putGroup(Testing::mosaicMapping(ox, 0));
  }

  //! The text a driver writes of what it holds; empty when it holds nothing whole.
  QByteArray written(Equalization &driver, const QString &name) {
    const QString path = FuzzEnvironment::scratchFolder() + "/" + name;
    QFile::remove(path);
    driver.write(path);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }

  QString loggedText(Equalization &driver) {
    PvlGroup results = driver.getResults();
    std::ostringstream out;
    out << results;
    return QString::fromStdString(out.str());
  }

  //! Every correction value of the log group, as numbers.
  std::vector<double> correctionValues(Equalization &driver) {
    std::vector<double> values;
    const PvlGroup results = driver.getResults();
    for (int k = 0; k < results.keywords(); k++) {
      if (results[k].name().startsWith("Band")) {
        for (int v = 0; v < results[k].size(); v++) {
          values.push_back(toDouble(results[k][v]));
        }
      }
    }
    return values;
  }

  bool sameToFourteenDigits(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) {
      return std::isnan(a) && std::isnan(b);
    }
    return std::fabs(a - b) <= 1e-13 * std::max(std::fabs(a), std::fabs(b));
  }

  void importWritten(Equalization &driver, const QString &name, const QByteArray &text) {
    try {
      driver.importStatistics(FuzzEnvironment::scratchFolder() + "/" + name);
    }
    catch (IException &e) {
      FuzzEnvironment::fail("a written statistics file does not import",
                            text.toStdString() + "\n----\n" + e.toString(false).toStdString());
    }
  }

  void evaluateEverything(const Equalization &driver) {
    for (int image = 0; image < 3; image++) {
      for (int band = 0; band < Bands; band++) {
        driver.evaluate(100.0, image, band);
      }
    }
  }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzEnvironment::prepare();
  FuzzEnvironment::installProjectionPlugins();
  const QString folder = FuzzEnvironment::scratchFolder();
  setenv("EQUALFUZZ", folder.toLocal8Bit().constData(), 1);
  QByteArray list;
  const char *names[] = {"a.cub", "b.cub", "c.cub"};
  for (int k = 0; k < 3; k++) {
    makeCube(folder + "/" + names[k], 8 * k);
    list += QByteArray("$EQUALFUZZ/") + names[k] + "\n";
  }
  const QString fromList = FuzzEnvironment::writeScratchFile("from.lis", list.toStdString());
  theDriver.reset(new Equalization(OverlapNormalization::SolveGainsAndOffsets, fromList));
  theReader.reset(new Equalization(OverlapNormalization::SolveGainsAndOffsets, fromList));

  // The corrections every refused input must leave in place.
  std::string baseline = "Object = EqualizationInformation\n  Group = General\n  End_Group\n";
  for (const char *name : names) {
    baseline += std::string("  Group = Normalization\n    FileName = \"$EQUALFUZZ/") + name +
                "\"\n    Band1 = (1.5, 2.0, 100.0)\n    Band2 = (0.5, -1.0, 100.0)\n"
                "  End_Group\n";
  }
  baseline += "End_Object\n";
  theDriver->importStatistics(FuzzEnvironment::writeScratchFile("baseline.pvl", baseline));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QString input = FuzzEnvironment::writeScratchFile("input.pvl", data, size);
  const QString before = loggedText(*theDriver);
  try {
    theDriver->importStatistics(input);
  }
  catch (IException &) {
    if (loggedText(*theDriver) != before) {
      FuzzEnvironment::fail("a refused file changed the corrections",
                            before.toStdString() + "\n----\n" +
                                loggedText(*theDriver).toStdString());
    }
    return 0;
  }

  evaluateEverything(*theDriver);
  const QByteArray first = written(*theDriver, "first.pvl");
  importWritten(*theReader, "first.pvl", first);
  const std::vector<double> imported = correctionValues(*theDriver);
  const std::vector<double> readBack = correctionValues(*theReader);
  if (imported.size() != readBack.size()) {
    FuzzEnvironment::fail("a written statistics file imports to other bands", first.toStdString());
  }
  for (size_t i = 0; i < imported.size(); i++) {
    if (!sameToFourteenDigits(imported[i], readBack[i])) {
      FuzzEnvironment::fail("a written statistics file imports to other corrections",
                            first.toStdString() + "\n----\n" + toString(imported[i], 17).toStdString() +
                                " read back as " + toString(readBack[i], 17).toStdString());
    }
  }

  const QByteArray second = written(*theReader, "second.pvl");
  importWritten(*theReader, "second.pvl", second);
  const QByteArray third = written(*theReader, "third.pvl");
  if (second != third) {
    FuzzEnvironment::fail("a written statistics file does not write itself again",
                          second.toStdString() + "\n----\n" + third.toStdString());
  }
  return 0;
}
