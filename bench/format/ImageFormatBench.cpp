// Image-format speed beside GDAL and PIL, on the same pixels and machine.
//
//   tavi_bench_image [benchmark flags]
//
// An 8192 x 8192 RGB image (three single-band 8-bit cubes, 192 MiB of
// pixels) is exported through ImageExporter to TIFF without compression,
// to TIFF with Deflate and to PNG, and each file is imported back through
// ImageImporter into a three-band cube. Beside them, on a raw copy of the
// same pixels (an ENVI file, bands in order):
//   TIFF export   gdal_translate to GTiff with one-row strips (BLOCKYSIZE=1),
//                 as Tavi writes them, without and with Deflate;
//   TIFF import   gdal_translate of those GeoTIFFs back to ENVI;
//   PNG export    PIL saving the image as PNG, its default compression;
//   PNG import    PIL loading that PNG and writing its raw bytes.
// PIL's figures are timed inside its Python process (the interpreter start
// excluded). Each figure is the image's megabytes (10^6 bytes of pixels)
// over the median wall time of TAVI_BENCH_ROUNDS rounds (default 3);
// "..._over_..." is Tavi's share of the peer's rate.
//
// TAVI_BENCH_SIZE=n makes the image n x n; the files go to TAVI_BENCH_DIR
// (default: the system's temporary folder), which needs room for about 12
// times the image's pixels. Outputs are removed and the file system written
// back before each run, outside its clock.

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
#include <memory>
#include <vector>

#include "../BenchmarkMain.h"
#include "BenchRuns.h"
#include "Cube.h"
#include "CubeAttributeInput.h"
#include "ExportDescription.h"
#include "FileName.h"
#include "IException.h"
#include "ImageExporter.h"
#include "ImageImporter.h"
#include "LineManager.h"
#include "ProcessExport.h"
#include "Progress.h"

using namespace Tavi;

namespace {
  //! A DN of 1 to 255 for a pixel of a channel: ramps with a little noise, as photographs have.
  unsigned char pixelAt(int sample, int line, int channel) {
    const unsigned noise = (unsigned(sample) * 2654435761u ^ unsigned(line) * 40503u) >> 29;
    return static_cast<unsigned char>(1 + (sample / 3 + line / 5 + channel * 60 + noise) % 255);
  }

  //! The channel cubes and the raw ENVI copy of the same pixels.
  struct Image {
    std::vector<QString> channels;
    QString raw;
    int side;
  };

  Image makeImage(const QString &folder, int side) {
    Image image{{}, folder + "/in.img", side};
    std::ofstream raw(image.raw.toStdString(), std::ios::binary | std::ios::trunc);
    std::vector<unsigned char> bytes(size_t(side), 0);
    for (int channel = 0; channel < 3; channel++) {
      image.channels.push_back(folder + "/channel" + QString::number(channel) + ".cub");
      Cube cube;
      cube.setDimensions(side, side, 1);
      cube.setPixelType(UnsignedByte);
      cube.create(image.channels.back());
      LineManager line(cube);
      for (line.first(); !line.atEnd(); line.advance()) {
        for (int i = 0; i < side; i++) {
          bytes[size_t(i)] = pixelAt(i, line.Line() - 1, channel);
          line[i] = bytes[size_t(i)];
        }
        cube.write(line);
        raw.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(side));
      }
    }
    QFile header(folder + "/in.hdr");
    header.open(QIODevice::WriteOnly | QIODevice::Truncate);
    header.write(QString("ENVI\nsamples = %1\nlines = %1\nbands = 3\nheader offset = 0\n"
                         "file type = ENVI Standard\ndata type = 1\ninterleave = bsq\n"
                         "byte order = 0\n").arg(side).toLatin1());
    return image;
  }

  void exportWithTavi(const Image &image, const QString &format, const QString &target,
                      const QString &compression) {
    ExportDescription desc;
    desc.setPixelType(UnsignedByte);
    for (const QString &channel : image.channels) {
      desc.addChannel(FileName(channel), CubeAttributeInput(), 1.0, 255.0);
    }
    std::unique_ptr<ImageExporter> exporter = ImageExporter::fromFormat(format);
    exporter->process().Progress()->DisableAutomaticDisplay();
    exporter->setRgb(desc);
    exporter->write(FileName(target), 100, compression);
  }

  void importWithTavi(const QString &source, const QString &cube) {
    std::unique_ptr<ImageImporter> importer = ImageImporter::fromFileName(FileName(source));
    importer->import(FileName(cube));
  }

  void run(const QString &program, const QStringList &arguments) {
    if (QProcess::execute(program, arguments) != 0) {
      throw IException(IException::IoError, program + " failed", TAVI_FILEINFO);
    }
  }

  void translateWithGdal(const QString &source, const QString &target, const QStringList &options) {
    run("gdal_translate", QStringList{"-q"} + options + QStringList{source, target});
  }

  //! Seconds PIL takes for a task, timed inside its own process.
  double timedPil(const QString &script, const QStringList &arguments) {
    QProcess python;
    python.start("/usr/bin/python3",
                 QStringList{"-c", "import sys, time\nfrom PIL import Image\n"
                                   "Image.MAX_IMAGE_PIXELS = None\nstart = time.monotonic()\n" +
                                       script + "\nprint(time.monotonic() - start)"} +
                     arguments);
    if (!python.waitForFinished(-1) || python.exitCode() != 0) {
      throw IException(IException::IoError,
                       "PIL failed: " + QString::fromLocal8Bit(python.readAllStandardError()),
                       TAVI_FILEINFO);
    }
    return python.readAllStandardOutput().trimmed().toDouble();
  }

  const char *const PilSave =
      "side = int(sys.argv[2])\nraw = open(sys.argv[1], 'rb').read()\n"
      "bands = [Image.frombytes('L', (side, side), raw[i * side * side:(i + 1) * side * side])"
      " for i in range(3)]\nImage.merge('RGB', bands).save(sys.argv[3])";
  const char *const PilLoad =
      "image = Image.open(sys.argv[1])\nopen(sys.argv[2], 'wb').write(image.tobytes())";

  //! One measured pair: Tavi's task and its peer's, in turns.
  struct Pair {
    const char *name;
    std::function<double()> tavi;
    std::function<double()> peer;
  };

  void ImageFormatsBesideGdalAndPil(benchmark::State &state) {
    try {
      QTemporaryDir dir(Bench::benchFolder() + "/tavi-bench-image-XXXXXX");
      const QString folder = dir.path();
      const auto file = [&folder](const char *name) { return folder + "/" + name; };
      const int side = Bench::imageSide(8192);
      const Image image = makeImage(folder, side);
      const double megabytes = 3.0 * side * side / 1e6;
      const QString sideText = QString::number(side);

      // Untimed: the files the imports read, and the page cache filled with the inputs.
      exportWithTavi(image, "tiff", file("plain.tif"), "none");
      exportWithTavi(image, "tiff", file("deflate.tif"), "deflate");
      exportWithTavi(image, "png", file("image.png"), "none");
      translateWithGdal(image.raw, file("gdal-plain.tif"), {"-co", "BLOCKYSIZE=1"});
      translateWithGdal(image.raw, file("gdal-deflate.tif"),
                        {"-co", "BLOCKYSIZE=1", "-co", "COMPRESS=DEFLATE"});
      timedPil(PilSave, {image.raw, sideText, file("pil.png")});

      const std::vector<Pair> pairs = {
          {"tiff_export",
           [&] { return Bench::timedRun(file("t.tif"), [&] {
               exportWithTavi(image, "tiff", file("t.tif"), "none"); }); },
           [&] { return Bench::timedRun(file("g.tif"), [&] {
               translateWithGdal(image.raw, file("g.tif"), {"-co", "BLOCKYSIZE=1"}); }); }},
          {"tiff_deflate_export",
           [&] { return Bench::timedRun(file("t.tif"), [&] {
               exportWithTavi(image, "tiff", file("t.tif"), "deflate"); }); },
           [&] { return Bench::timedRun(file("g.tif"), [&] {
               translateWithGdal(image.raw, file("g.tif"),
                                 {"-co", "BLOCKYSIZE=1", "-co", "COMPRESS=DEFLATE"}); }); }},
          {"tiff_import",
           [&] { return Bench::timedRun(file("t.cub"), [&] {
               importWithTavi(file("plain.tif"), file("t.cub")); }); },
           [&] { return Bench::timedRun(file("g.img"), [&] {
               translateWithGdal(file("gdal-plain.tif"), file("g.img"), {"-of", "ENVI"}); }); }},
          {"tiff_deflate_import",
           [&] { return Bench::timedRun(file("t.cub"), [&] {
               importWithTavi(file("deflate.tif"), file("t.cub")); }); },
           [&] { return Bench::timedRun(file("g.img"), [&] {
               translateWithGdal(file("gdal-deflate.tif"), file("g.img"), {"-of", "ENVI"}); }); }},
          {"png_export",
           [&] { return Bench::timedRun(file("t.png"), [&] {
               exportWithTavi(image, "png", file("t.png"), "none"); }); },
           [&] { QFile::remove(file("p.png"));
                 return timedPil(PilSave, {image.raw, sideText, file("p.png")}); }},
          {"png_import",
           [&] { return Bench::timedRun(file("t.cub"), [&] {
               importWithTavi(file("image.png"), file("t.cub")); }); },
           [&] { QFile::remove(file("p.raw"));
                 return timedPil(PilLoad, {file("pil.png"), file("p.raw")}); }},
      };

      for (auto _ : state) {
        double total = 0.0;
        for (const Pair &pair : pairs) {
          std::vector<double> tavi, peer;
          for (int round = 0; round < Bench::rounds(3); round++) {
            tavi.push_back(pair.tavi());
            peer.push_back(pair.peer());
          }
          const double taviRate = megabytes / Bench::median(tavi);
          const double peerRate = megabytes / Bench::median(peer);
          const QString name = pair.name;
          const QString peerName = name.startsWith("png") ? "pil" : "gdal";
          state.counters[(name + "_tavi_MB_per_s").toStdString()] = taviRate;
          state.counters[(name + "_" + peerName + "_MB_per_s").toStdString()] = peerRate;
          state.counters[(name + "_tavi_over_" + peerName).toStdString()] = taviRate / peerRate;
          total += Bench::median(tavi);
        }
        state.SetIterationTime(total);
      }
    }
    catch (IException &e) {
      state.SkipWithError(e.toString().toLatin1().constData());
    }
  }

  void registerAll() {
    benchmark::RegisterBenchmark("ImageFormatsBesideGdalAndPil", ImageFormatsBesideGdalAndPil)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
  }
}

int main(int argc, char **argv) {
  return Tavi::Bench::runBenchmarks(argc, argv, registerAll);
}
