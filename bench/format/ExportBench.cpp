// Raw and PDS export speed beside gdal_translate, on the same data and machine.
//
//   tavi_bench_export [benchmark flags]
//
// ByteExportBesideGdal exports an 8192 x 8192 Real cube (256 MiB of pixels)
// to unsigned 8-bit with a two-pair stretch from the data's minimum to its
// maximum, written as a BSQ stream: through ProcessExport as a raw stream,
// and through ProcessExportPds as an attached PDS product (label built,
// measured and written, then the pixels). In turns with them,
// gdal_translate converts a raw copy of the same floats (an ENVI file) to
// ENVI bytes: once with the same range given ("-scale min max 1 254") and
// once with a bare "-scale", which finds the range itself.
// WordExportBesideGdal does the same onto unsigned 16-bit words, the range
// 3 to 65522 ("-ot UInt16 -scale min max 3 65522").
//
// Every measured run is a process of its own: gdal_translate, and for Tavi
// this program started again for the one export, so that both pay for a
// process's start and exit. Each figure is the input's megabytes (10^6
// bytes) over the median wall time of TAVI_BENCH_ROUNDS rounds (default 5);
// "tavi_over_gdal" and "pds_over_gdal" are the shares of the faster gdal
// rate, and "same_bytes" and "pds_same_bytes" the shares of image bytes
// equal to those of the ranged gdal run.
//
// TAVI_BENCH_SIZE=n makes the image n x n. The files go to TAVI_BENCH_DIR
// (default: the system's temporary folder), which needs room for about 2.5
// times the image's floats. Every run starts with its old output removed and
// the file system written back, outside its clock, and reads its input from
// the page cache, which the first untimed round fills.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <vector>

#include "../BenchmarkMain.h"
#include "BenchRuns.h"
#include "Cube.h"
#include "CubeAttributeInput.h"
#include "IException.h"
#include "LineManager.h"
#include "PixelType.h"
#include "ProcessExport.h"
#include "ProcessExportPds.h"
#include "Progress.h"
#include "SpecialPixel.h"

using namespace Tavi;

namespace {
  //! The pixel of a sample and line: a smooth ramp with ripples, 0 to about 1000.
  float pixelAt(int sample, int line, int side) {
    const int ramp = (sample + line) % side;
    return float(ramp) * (1000.0f / float(side)) + float((sample * 7 + line * 13) % 10) * 0.01f;
  }

  //! The same floats as a Tavi cube and as a raw ENVI file, with their range.
  struct Image {
    QString cube;
    QString raw;
    double minimum;
    double maximum;
  };

  Image makeImage(const QString &folder, int side) {
    Image image{folder + "/in.cub", folder + "/in.img", ValidMaximum, ValidMinimum};
    Cube cube;
    cube.setDimensions(side, side, 1);
    cube.setPixelType(Real);
    cube.create(image.cube);
    std::ofstream raw(image.raw.toStdString(), std::ios::binary | std::ios::trunc);
    LineManager line(cube);
    std::vector<float> floats(size_t(side), 0.0f);
    for (line.first(); !line.atEnd(); line.advance()) {
      for (int i = 0; i < side; i++) {
        floats[size_t(i)] = pixelAt(i + 1, line.Line(), side);
        line[i] = floats[size_t(i)];
        image.minimum = std::min(image.minimum, line[i]);
        image.maximum = std::max(image.maximum, line[i]);
      }
      cube.write(line);
      raw.write(reinterpret_cast<const char *>(floats.data()),
                std::streamsize(floats.size() * sizeof(float)));
    }
    cube.close();

    QFile header(folder + "/in.hdr");
    header.open(QIODevice::WriteOnly | QIODevice::Truncate);
    header.write(QString("ENVI\nsamples = %1\nlines = %1\nbands = 1\nheader offset = 0\n"
                         "file type = ENVI Standard\ndata type = 4\ninterleave = bsq\n"
                         "byte order = 0\n").arg(side).toLatin1());
    return image;
  }

  /**
   * An export driver with a stretch of two pairs, the input range's ends
   * alone: the public range setters always add the middle as a third pair.
   */
  template <typename Driver>
  class TwoPairExport : public Driver {
    public:
      TwoPairExport(const QString &cube, PixelType type, double minimum, double maximum) {
        this->Progress()->DisableAutomaticDisplay();
        this->SetOutputType(type);
        this->SetInputCube(cube, CubeAttributeInput());
        this->p_inputMinimum.assign(1, minimum);
        this->p_inputMiddle.assign(1, Null);
        this->p_inputMaximum.assign(1, maximum);
      }
  };

  //! The task of a Tavi process: cube, target, output type, input minimum and maximum, "pds".
  void exportTask(const QStringList &arguments) {
    const PixelType type = pixelTypeFromText(arguments[2]);
    const double minimum = arguments[3].toDouble();
    const double maximum = arguments[4].toDouble();
    std::ofstream stream(arguments[1].toStdString(), std::ios::binary | std::ios::trunc);
    if (arguments.size() > 5) {
      TwoPairExport<ProcessExportPds> process(arguments[0], type, minimum, maximum);
      process.StandardPdsLabel(ProcessExportPds::Image);
      process.OutputLabel(stream);
      process.StartProcess(stream);
      process.EndProcess();
    }
    else {
      TwoPairExport<ProcessExport> process(arguments[0], type, minimum, maximum);
      process.StartProcess(stream);
      process.EndProcess();
    }
  }

  //! An export in a Tavi process, its old output removed and the disk settled first.
  double exportWithTavi(const Image &image, const QString &target, PixelType type, bool pds) {
    QFile::remove(target);
    Bench::settleFileSystem(QFile::encodeName(target.section('/', 0, -2)));
    QStringList arguments = {image.cube, target, pixelTypeText(type),
                             QString::number(image.minimum, 'g', 17),
                             QString::number(image.maximum, 'g', 17)};
    if (pds) arguments << "pds";
    return Bench::secondsOf(Bench::runTask("export", arguments), "Tavi's export");
  }

  double exportWithGdal(const Image &image, const QString &target, PixelType type, bool ranged) {
    QFile::remove(target);
    Bench::settleFileSystem(QFile::encodeName(target.section('/', 0, -2)));
    const bool bytes = type == UnsignedByte;
    QStringList command = {"gdal_translate", "-q", "-ot", bytes ? "Byte" : "UInt16", "-of",
                           "ENVI", "-scale"};
    if (ranged) {
      command << QString::number(image.minimum, 'g', 17)
              << QString::number(image.maximum, 'g', 17) << (bytes ? "1" : "3")
              << (bytes ? "254" : "65522");
    }
    command << image.raw << target;
    return Bench::secondsOf(Bench::runProcess(command), "gdal_translate");
  }

  QByteArray contentsOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  //! The share of the reference's bytes that the end of the product holds unchanged.
  double sameShare(const QString &product, const QString &reference) {
    const QByteArray b = contentsOf(reference);
    const QByteArray a = contentsOf(product).right(b.size());
    if (a.size() != b.size() || a.isEmpty()) return 0.0;
    qint64 same = 0;
    for (int i = 0; i < a.size(); i++) same += a[i] == b[i];
    return double(same) / double(a.size());
  }

  void ExportBesideGdal(benchmark::State &state, PixelType type) {
    try {
      QTemporaryDir folder(Bench::benchFolder() + "/tavi-bench-export-XXXXXX");
      const int side = Bench::imageSide(8192);
      const Image image = makeImage(folder.path(), side);
      const QString taviOut = folder.filePath("tavi.raw");
      const QString pdsOut = folder.filePath("tavi.img");
      const QString rangedOut = folder.filePath("ranged.img");
      const QString bareOut = folder.filePath("bare.img");
      const double megabytes = double(side) * side * sizeof(float) / 1e6;

      // Untimed: fills the page cache with both inputs.
      exportWithTavi(image, taviOut, type, false);
      exportWithTavi(image, pdsOut, type, true);
      exportWithGdal(image, rangedOut, type, true);

      for (auto _ : state) {
        std::vector<double> tavi, pds, ranged, bare;
        for (int round = 0; round < Bench::rounds(5); round++) {
          tavi.push_back(exportWithTavi(image, taviOut, type, false));
          pds.push_back(exportWithTavi(image, pdsOut, type, true));
          ranged.push_back(exportWithGdal(image, rangedOut, type, true));
          bare.push_back(exportWithGdal(image, bareOut, type, false));
        }
        const double taviRate = megabytes / Bench::median(tavi);
        const double pdsRate = megabytes / Bench::median(pds);
        const double rangedRate = megabytes / Bench::median(ranged);
        const double bareRate = megabytes / Bench::median(bare);
        const double gdalRate = std::max(rangedRate, bareRate);
        state.counters["tavi_MB_per_s"] = taviRate;
        state.counters["pds_MB_per_s"] = pdsRate;
        state.counters["gdal_ranged_MB_per_s"] = rangedRate;
        state.counters["gdal_bare_MB_per_s"] = bareRate;
        state.counters["tavi_over_gdal"] = taviRate / gdalRate;
        state.counters["pds_over_gdal"] = pdsRate / gdalRate;
        state.counters["same_bytes"] = sameShare(taviOut, rangedOut);
        state.counters["pds_same_bytes"] = sameShare(pdsOut, rangedOut);
        state.SetIterationTime(Bench::median(tavi));
      }
    }
    catch (IException &e) {
      state.SkipWithError(e.toString().toLatin1().constData());
    }
  }

  void registerAll() {
    benchmark::RegisterBenchmark("ByteExportBesideGdal", ExportBesideGdal, UnsignedByte)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
    benchmark::RegisterBenchmark("WordExportBesideGdal", ExportBesideGdal, UnsignedWord)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
  }
}

int main(int argc, char **argv) {
  Tavi::Bench::addTask("export", exportTask);
  const int task = Tavi::Bench::runTaskIfAsked(argc, argv);
  if (task >= 0) return task;
  return Tavi::Bench::runBenchmarks(argc, argv, registerAll);
}
