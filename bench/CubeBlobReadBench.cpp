// Reading the tables of an open camera cube (the four navigation caches a
// camera reads when it is made) in a loop, beside reading the same bytes with
// a plain file stream: one small table alone shows what a read costs beyond
// its 64 bytes, the four together (70 KB) what a camera's set costs.
//
//   tavi_bench_cube_blobs [--gtest-style benchmark flags]
//
// The cube is made in TAVI_BENCH_DIR (default: the system's temporary
// folder).

#include <benchmark/benchmark.h>

#include <fstream>
#include <vector>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "BenchmarkMain.h"
#include "Cube.h"
#include "IException.h"
#include "IString.h"
#include "Pvl.h"
#include "PvlObject.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"

using namespace Tavi;

namespace {
  struct CacheTable {
    const char *name;
    QStringList fields;
    int records;
  };

  //! The caches of a line scan camera's cube, the smallest first: the bodies sparse, pointing and position dense.
  const std::vector<CacheTable> &cameraTables() {
    static const std::vector<CacheTable> tables = {
        {"SunPosition", {"J2000X", "J2000Y", "J2000Z", "ET"}, 2},
        {"BodyRotation", {"J2000Q0", "J2000Q1", "J2000Q2", "J2000Q3", "AV1", "AV2", "AV3", "ET"}, 2},
        {"InstrumentPosition", {"J2000X", "J2000Y", "J2000Z", "J2000XV", "J2000YV", "J2000ZV", "ET"}, 101},
        {"InstrumentPointing", {"J2000Q0", "J2000Q1", "J2000Q2", "J2000Q3", "AV1", "AV2", "AV3", "ET"}, 1001}};
    return tables;
  }

  QString cubeName() {
    const QString name = Bench::workFolder().filePath("camera.cub");
    if (!QFile::exists(name)) {
      Cube cube;
      cube.setDimensions(64, 64, 1);
      cube.create(name);
      for (const CacheTable &cache : cameraTables()) {
        TableRecord record;
        for (const QString &field : cache.fields) record += TableField(field, TableField::Double);
        Table table(cache.name, record);
        for (int r = 0; r < cache.records; r++) {
          for (int f = 0; f < record.Fields(); f++) record[f] = r * 0.5 + f;
          table += record;
        }
        cube.write(table);
      }
      cube.close();
    }
    return name;
  }

  //! The tables through the open cube, as a camera reads them.
  void CubeTables(benchmark::State &state, int tables) {
    try {
      Cube cube;
      cube.open(cubeName());
      for (auto _ : state) {
        for (int t = 0; t < tables; t++) {
          Table table(cameraTables()[size_t(t)].name);
          cube.read(table);
          benchmark::DoNotOptimize(table.Records());
        }
      }
    }
    catch (IException &e) {
      state.SkipWithError(e.toString().toLatin1().constData());
    }
  }

  //! The baseline: the same bytes read by the file's name, one seek and read a table.
  void PlainTableBytes(benchmark::State &state, int tables) {
    const QString name = cubeName();
    const Pvl label(name);
    std::vector<std::pair<qint64, qint64>> places;
    for (int t = 0; t < tables; t++) {
      for (int o = 0; o < label.objects(); o++) {
        const PvlObject &object = label.object(o);
        if (object.name() == "Table" && object["Name"][0] == cameraTables()[size_t(t)].name) {
          places.emplace_back(toBigInt(object["StartByte"][0]), toBigInt(object["Bytes"][0]));
        }
      }
    }
    for (auto _ : state) {
      for (const auto &place : places) {
        std::ifstream stream(QFile::encodeName(name).constData(), std::ios::binary);
        std::vector<char> bytes(size_t(place.second));
        stream.seekg(place.first - 1);
        stream.read(bytes.data(), place.second);
        benchmark::DoNotOptimize(bytes.data());
      }
    }
  }

  void registerAll() {
    for (const auto &set : {std::make_pair("one", 1), std::make_pair("camera", 4)}) {
      benchmark::RegisterBenchmark((std::string("PlainTableBytes/") + set.first).c_str(),
                                   PlainTableBytes, set.second)
          ->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5)
          ->ReportAggregatesOnly(true);
      benchmark::RegisterBenchmark((std::string("CubeTables/") + set.first).c_str(), CubeTables,
                                   set.second)
          ->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5)
          ->ReportAggregatesOnly(true);
    }
  }
}

int main(int argc, char **argv) {
  return Tavi::Bench::runBenchmarks(argc, argv, registerAll);
}
