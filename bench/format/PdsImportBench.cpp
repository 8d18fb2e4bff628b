// PDS import speed beside the raw import of the same bytes.
//
//   tavi_bench_pds [benchmark flags]
//
// PdsImport/pds: an 8192 x 8192 attached PDS3 image of unsigned 16-bit
// big-endian samples with OFFSET and SCALING_FACTOR (128 MiB of samples
// after its label), imported by ProcessImportPds into a Real cube.
// PdsImport/raw: the same file read by ProcessImport, told the same layout,
// header, base and multiplier by hand. The label reading and translation
// are the only work the first does beyond the second, so their figures
// should match. The product is written back before the clock starts. "MB_per_s" counts the samples' bytes. The files go to
// TAVI_BENCH_DIR (default: the system's temporary folder), which needs
// about 400 MiB.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <vector>

#include "../BenchmarkMain.h"
#include "../PlainFileCopy.h"
#include "CubeAttributeOutput.h"
#include "ProcessImport.h"
#include "ProcessImportPds.h"
#include "Pvl.h"

namespace {
  using namespace Tavi;

  const int size = 8192;
  const int recordBytes = 2 * size;
  const qint64 sampleBytes = qint64(size) * size * 2;

  QTemporaryDir &workFolder() {
    static QTemporaryDir folder(
        (qEnvironmentVariableIsSet("TAVI_BENCH_DIR") ? qEnvironmentVariable("TAVI_BENCH_DIR")
                                                     : QDir::tempPath()) +
        "/tavi-bench-pds-XXXXXX");
    return folder;
  }

  QString productPath() {
    return workFolder().filePath("product.img");
  }

  //! The product: a label of one record, then the samples with some texture.
  void writeProduct() {
    const QString path = productPath();
    if (QFile::exists(path)) return;
    QByteArray label = QString("PDS_VERSION_ID = PDS3\r\nRECORD_TYPE = FIXED_LENGTH\r\n"
                               "RECORD_BYTES = %1\r\nFILE_RECORDS = %2\r\n^IMAGE = 2\r\n"
                               "OBJECT = IMAGE\r\n  LINES = %3\r\n  LINE_SAMPLES = %3\r\n"
                               "  SAMPLE_TYPE = MSB_UNSIGNED_INTEGER\r\n  SAMPLE_BITS = 16\r\n"
                               "  OFFSET = -100.0\r\n  SCALING_FACTOR = 0.25\r\n"
                               "END_OBJECT = IMAGE\r\nEND\r\n")
                           .arg(recordBytes).arg(size + 1).arg(size).toLatin1();
    label += QByteArray(recordBytes - label.size(), ' ');
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(label);
    QByteArray line(recordBytes, 0);
    for (int l = 0; l < size; l++) {
      for (int s = 0; s < size; s++) {
        const unsigned v = unsigned(s * 7 + l * 13) & 0xffff;
        line[2 * s] = char(v >> 8);
        line[2 * s + 1] = char(v & 0xff);
      }
      file.write(line);
    }
  }

  void intoCube(ProcessImport &import) {
    CubeAttributeOutput att;
    att.setPixelType(Real);
    const QString cube = workFolder().filePath("out.cub");
    QFile::remove(cube);
    import.SetOutputCube(cube, att);
    import.StartProcess();
    import.EndProcess();
  }

  void importPds() {
    ProcessImportPds import;
    Pvl label;
    import.SetPdsFile(productPath(), "", label);
    intoCube(import);
  }

  void importRaw() {
    ProcessImport import;
    import.SetInputFile(productPath());
    import.SetDimensions(size, size, 1);
    import.SetPixelType(UnsignedWord);
    import.SetByteOrder(Msb);
    import.SetOrganization(ProcessImport::BSQ);
    import.SetFileHeaderBytes(recordBytes);
    import.SetBase(-100.0);
    import.SetMultiplier(0.25);
    intoCube(import);
  }

  void measure(benchmark::State &state, const std::function<void()> &run) {
    writeProduct();
    // One untimed run brings the product into the page cache for both imports alike.
    run();
    for (auto _ : state) {
      // The last cube is written back first, so that neither import pays for the other's.
      Bench::settleFileSystem(workFolder().path().toLocal8Bit());
      const auto start = std::chrono::steady_clock::now();
      run();
      state.SetIterationTime(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetBytesProcessed(sampleBytes * state.iterations());
    state.counters["MB_per_s"] = benchmark::Counter(
        double(sampleBytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  }

  void registerAll() {
    benchmark::RegisterBenchmark("PdsImport/pds", [](benchmark::State &s) { measure(s, importPds); })
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("PdsImport/raw", [](benchmark::State &s) { measure(s, importRaw); })
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
  }
}

int main(int argc, char **argv) {
  return Tavi::Bench::runBenchmarks(argc, argv, registerAll);
}
