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
// once with a bare "-scale", which finds the range itself. Each figure is
// the input's megabytes (10^6 bytes) over the median wall time of
// TAVI_BENCH_ROUNDS rounds (default 5); "tavi_over_gdal" and
// "pds_over_gdal" are the shares of the faster gdal rate, which should be
// at least 1, and "same_bytes" and "pds_same_bytes" the shares of image
// bytes equal to those of the ranged gdal run.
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
   * It exports the image to bytes, as both benchmarked drivers do.
   */
  template <typename Driver>
  class TwoPairExport : public Driver {
    public:
      explicit TwoPairExport(const Image &image) {
        this->Progress()->DisableAutomaticDisplay();
        this->SetOutputType(UnsignedByte);
        this->SetInputCube(image.cube, CubeAttributeInput());
        this->p_inputMinimum.assign(1, image.minimum);
        this->p_inputMiddle.assign(1, Null);
        this->p_inputMaximum.assign(1, image.maximum);
      }
  };

  void exportWithTavi(const Image &image, const QString &target) {
    TwoPairExport<ProcessExport> process(image);
    std::ofstream stream(target.toStdString(), std::ios::binary | std::ios::trunc);
    process.StartProcess(stream);
    process.EndProcess();
  }

  void exportWithPds(const Image &image, const QString &target) {
    TwoPairExport<ProcessExportPds> process(image);
    process.StandardPdsLabel(ProcessExportPds::Image);
    std::ofstream stream(target.toStdString(), std::ios::binary | std::ios::trunc);
    process.OutputLabel(stream);
    process.StartProcess(stream);
    process.EndProcess();
  }

  void exportWithGdal(const Image &image, const QString &target, bool ranged) {
    QStringList arguments = {"-q", "-ot", "Byte", "-of", "ENVI", "-scale"};
    if (ranged) {
      arguments << QString::number(image.minimum, 'g', 17) << QString::number(image.maximum, 'g', 17)
                << "1" << "254";
    }
    arguments << image.raw << target;
    if (QProcess::execute("gdal_translate", arguments) != 0) {
      throw IException(IException::IoError, "gdal_translate failed", TAVI_FILEINFO);
    }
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

  void ByteExportBesideGdal(benchmark::State &state) {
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
      exportWithTavi(image, taviOut);
      exportWithPds(image, pdsOut);
      exportWithGdal(image, rangedOut, true);

      for (auto _ : state) {
        std::vector<double> tavi, pds, ranged, bare;
        for (int round = 0; round < Bench::rounds(5); round++) {
          tavi.push_back(Bench::timedRun(taviOut, [&] { exportWithTavi(image, taviOut); }));
          pds.push_back(Bench::timedRun(pdsOut, [&] { exportWithPds(image, pdsOut); }));
          ranged.push_back(
              Bench::timedRun(rangedOut, [&] { exportWithGdal(image, rangedOut, true); }));
          bare.push_back(
              Bench::timedRun(bareOut, [&] { exportWithGdal(image, bareOut, false); }));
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
    benchmark::RegisterBenchmark("ByteExportBesideGdal", ByteExportBesideGdal)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
  }
}

int main(int argc, char **argv) {
  return Tavi::Bench::runBenchmarks(argc, argv, registerAll);
}
