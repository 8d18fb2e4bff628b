// Image-format speed beside GDAL and PIL, on the same pixels and machine.
//
//   tavi_bench_image [benchmark flags]
//
// An 8192 x 8192 RGB image (three single-band 8-bit cubes, 192 MiB of
// pixels) is exported through ImageExporter to TIFF without compression,
// to TIFF with Deflate and to PNG, and each file is imported back through
// ImageImporter into a three-band 8-bit cube. Beside them, on a raw copy of
// the same pixels (an ENVI file, bands in order), like with like:
//   TIFF export   gdal_translate to GTiff with one-row strips (BLOCKYSIZE=1)
//                 and pixel interleaving (INTERLEAVE=PIXEL), as Tavi writes
//                 them, without and with Deflate;
//   TIFF import   gdal_translate of those GeoTIFFs back to ENVI bytes;
//   PNG export    PIL saving the image as PNG, its default compression;
//   PNG import    PIL loading that PNG and writing its raw bytes.
// Every measured run is a process of its own: the peers' programs, and for
// Tavi this program started again for the one task, so that both sides pay
// for a process's start and exit. PIL's figure includes the interpreter's
// start and PIL's import; "pil_start" is that start alone. Each figure is
// the image's megabytes (10^6 bytes of pixels) over the median wall time of
// TAVI_BENCH_ROUNDS rounds (default 3); "..._over_..." is Tavi's share of
// the peer's rate; "..._peak_MiB" is the peak resident memory of the
// process that did the work, and "tiff_import_64_..._peak_MiB" that of the
// same import of a 64 x 64 corner of the image: the part of a peak that
// every run of the program holds, whatever the image's size;
// "cube_fill_tavi_peak_MiB" is that of writing the import's 8-bit cube, by
// the same caching and order, from computed values: what the cube's own
// chunks hold, whatever the image they come from.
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
#include "Buffer.h"
#include "Cube.h"
#include "CubeAttributeInput.h"
#include "CubeAttributeOutput.h"
#include "ExportDescription.h"
#include "FileName.h"
#include "IException.h"
#include "ImageExporter.h"
#include "ImageImporter.h"
#include "LineManager.h"
#include "ProcessByLine.h"
#include "ProcessExport.h"
#include "Progress.h"
#include "UniqueIOCachingAlgorithm.h"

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

  //! The task of a Tavi process: export the channel cubes (arguments 3 on) in a format.
  void exportTask(const QStringList &arguments) {
    ExportDescription desc;
    desc.setPixelType(UnsignedByte);
    for (const QString &channel : arguments.mid(3)) {
      desc.addChannel(FileName(channel), CubeAttributeInput(), 1.0, 255.0);
    }
    std::unique_ptr<ImageExporter> exporter = ImageExporter::fromFormat(arguments[0]);
    exporter->process().Progress()->DisableAutomaticDisplay();
    exporter->setRgb(desc);
    exporter->write(FileName(arguments[1]), 100, arguments[2]);
  }

  /**
   * The task of a Tavi process: import an image into an 8-bit cube whose
   * stored values are the image's (base 0, multiplier 1), as GDAL writes
   * bytes.
   */
  void importTask(const QStringList &arguments) {
    std::unique_ptr<ImageImporter> importer = ImageImporter::fromFileName(FileName(arguments[0]));
    CubeAttributeOutput att;
    att.setPixelType(UnsignedByte);
    att.setMinimum(1.0);
    att.setMaximum(254.0);
    importer->import(FileName(arguments[1]), att);
  }

  /**
   * The task of a Tavi process: the import's output side alone. It writes
   * the same three-band 8-bit cube (argument 1, side argument 0) as the
   * import does, by the same caching and order, from computed values: its
   * peak is what writing such a cube holds, whatever the image it comes from.
   */
  void fillTask(const QStringList &arguments) {
    const int side = arguments[0].toInt();
    Cube cube;
    cube.setDimensions(side, side, 3);
    CubeAttributeOutput att;
    att.setPixelType(UnsignedByte);
    att.setMinimum(1.0);
    att.setMaximum(254.0);
    cube.create(arguments[1], att);
    cube.addCachingAlgorithm(new UniqueIOCachingAlgorithm(3));
    ProcessByLine process;
    process.Progress()->DisableAutomaticDisplay();
    process.AddOutputCube(&cube, false);
    process.SetProcessingDirection(ProcessByBrick::BandsFirst);
    process.ProcessCubeInPlace(
        [](Buffer &out) {
          for (int i = 0; i < out.size(); i++) {
            out[i] = pixelAt(i, out.Line() - 1, out.Band() - 1);
          }
        },
        false);
    process.EndProcess();
    cube.clearIoCache();
  }

  //! The wall seconds and peak memory of a task's process, its old output removed first.
  Bench::Measured timedTask(const QString &target, const QString &task,
                            const QStringList &arguments) {
    QFile::remove(target);
    Bench::settleFileSystem(QFile::encodeName(target.section('/', 0, -2)));
    const Bench::Measured measured = Bench::runTask(task, arguments);
    Bench::secondsOf(measured, "Tavi's " + task);
    return measured;
  }

  Bench::Measured timedTool(const QString &target, const QStringList &command) {
    QFile::remove(target);
    Bench::settleFileSystem(QFile::encodeName(target.section('/', 0, -2)));
    const Bench::Measured measured = Bench::runProcess(command);
    Bench::secondsOf(measured, command.first());
    return measured;
  }

  QStringList exportArguments(const Image &image, const QString &format, const QString &target,
                              const QString &compression) {
    QStringList arguments{format, target, compression};
    for (const QString &channel : image.channels) arguments << channel;
    return arguments;
  }

  QStringList gdalTranslate(const QString &source, const QString &target,
                            const QStringList &options) {
    return QStringList{"gdal_translate", "-q"} + options + QStringList{source, target};
  }

  QStringList pil(const QString &script, const QStringList &arguments) {
    return QStringList{"/usr/bin/python3", "-c",
                       "import sys\nfrom PIL import Image\nImage.MAX_IMAGE_PIXELS = None\n" +
                           script} +
           arguments;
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
    std::function<Bench::Measured()> tavi;
    std::function<Bench::Measured()> peer;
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
      const QStringList gdalPlain = {"-co", "BLOCKYSIZE=1", "-co", "INTERLEAVE=PIXEL"};
      const QStringList gdalDeflate = gdalPlain + QStringList{"-co", "COMPRESS=DEFLATE"};

      // Untimed: the files the imports read, and the page cache filled with the inputs.
      timedTask(file("plain.tif"), "export", exportArguments(image, "tiff", file("plain.tif"), "none"));
      timedTask(file("deflate.tif"), "export",
                exportArguments(image, "tiff", file("deflate.tif"), "deflate"));
      timedTask(file("image.png"), "export", exportArguments(image, "png", file("image.png"), "none"));
      timedTool(file("gdal-plain.tif"), gdalTranslate(image.raw, file("gdal-plain.tif"), gdalPlain));
      timedTool(file("gdal-deflate.tif"),
                gdalTranslate(image.raw, file("gdal-deflate.tif"), gdalDeflate));
      timedTool(file("pil.png"), pil(PilSave, {image.raw, sideText, file("pil.png")}));
      timedTool(file("corner.tif"), gdalTranslate(file("gdal-plain.tif"), file("corner.tif"),
                                                  gdalPlain + QStringList{"-srcwin", "0", "0",
                                                                          "64", "64"}));

      const std::vector<Pair> pairs = {
          {"tiff_export",
           [&] { return timedTask(file("t.tif"), "export",
                                  exportArguments(image, "tiff", file("t.tif"), "none")); },
           [&] { return timedTool(file("g.tif"), gdalTranslate(image.raw, file("g.tif"), gdalPlain)); }},
          {"tiff_deflate_export",
           [&] { return timedTask(file("t.tif"), "export",
                                  exportArguments(image, "tiff", file("t.tif"), "deflate")); },
           [&] { return timedTool(file("g.tif"), gdalTranslate(image.raw, file("g.tif"), gdalDeflate)); }},
          {"tiff_import",
           [&] { return timedTask(file("t.cub"), "import", {file("plain.tif"), file("t.cub")}); },
           [&] { return timedTool(file("g.img"), gdalTranslate(file("gdal-plain.tif"), file("g.img"),
                                                               {"-of", "ENVI", "-ot", "Byte"})); }},
          {"tiff_deflate_import",
           [&] { return timedTask(file("t.cub"), "import", {file("deflate.tif"), file("t.cub")}); },
           [&] { return timedTool(file("g.img"), gdalTranslate(file("gdal-deflate.tif"), file("g.img"),
                                                               {"-of", "ENVI", "-ot", "Byte"})); }},
          {"png_export",
           [&] { return timedTask(file("t.png"), "export",
                                  exportArguments(image, "png", file("t.png"), "none")); },
           [&] { return timedTool(file("p.png"), pil(PilSave, {image.raw, sideText, file("p.png")})); }},
          {"png_import",
           [&] { return timedTask(file("t.cub"), "import", {file("image.png"), file("t.cub")}); },
           [&] { return timedTool(file("p.raw"), pil(PilLoad, {file("pil.png"), file("p.raw")})); }},
      };

      for (auto _ : state) {
        double total = 0.0;
        std::vector<double> starts;
        for (int round = 0; round < Bench::rounds(3); round++) {
          starts.push_back(Bench::secondsOf(Bench::runProcess(pil("", {})), "PIL's start"));
        }
        state.counters["pil_start_s"] = Bench::median(starts);
        state.counters["tiff_import_64_tavi_peak_MiB"] =
            timedTask(file("t.cub"), "import", {file("corner.tif"), file("t.cub")}).peakMiB;
        state.counters["cube_fill_tavi_peak_MiB"] =
            timedTask(file("t.cub"), "fill", {sideText, file("t.cub")}).peakMiB;
        state.counters["tiff_import_64_gdal_peak_MiB"] =
            timedTool(file("g.img"), gdalTranslate(file("corner.tif"), file("g.img"),
                                                   {"-of", "ENVI", "-ot", "Byte"}))
                .peakMiB;
        for (const Pair &pair : pairs) {
          std::vector<double> tavi, peer;
          double taviPeak = 0.0, peerPeak = 0.0;
          for (int round = 0; round < Bench::rounds(3); round++) {
            const Bench::Measured ours = pair.tavi();
            const Bench::Measured theirs = pair.peer();
            tavi.push_back(ours.seconds);
            peer.push_back(theirs.seconds);
            taviPeak = std::max(taviPeak, ours.peakMiB);
            peerPeak = std::max(peerPeak, theirs.peakMiB);
          }
          const double taviRate = megabytes / Bench::median(tavi);
          const double peerRate = megabytes / Bench::median(peer);
          const QString name = pair.name;
          const QString peerName = name.startsWith("png") ? "pil" : "gdal";
          state.counters[(name + "_tavi_MB_per_s").toStdString()] = taviRate;
          state.counters[(name + "_" + peerName + "_MB_per_s").toStdString()] = peerRate;
          state.counters[(name + "_tavi_over_" + peerName).toStdString()] = taviRate / peerRate;
          state.counters[(name + "_tavi_peak_MiB").toStdString()] = taviPeak;
          state.counters[(name + "_" + peerName + "_peak_MiB").toStdString()] = peerPeak;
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
  Tavi::Bench::addTask("export", exportTask);
  Tavi::Bench::addTask("import", importTask);
  Tavi::Bench::addTask("fill", fillTask);
  const int task = Tavi::Bench::runTaskIfAsked(argc, argv);
  if (task >= 0) return task;
  return Tavi::Bench::runBenchmarks(argc, argv, registerAll);
}
