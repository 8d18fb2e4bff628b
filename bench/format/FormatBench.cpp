// Import and JPEG 2000 speed, each figure beside independent tools doing the
// same work on the same machine and files.
//
//   tavi_bench_format [benchmark flags]
//
// RawImport/*: an 8192 x 8192 unsigned 16-bit big-endian BSQ file (128 MiB)
// with base and multiplier into 32-bit reals: Tavi's ProcessImport into a
// Real cube, gdal_translate -of ENVI -ot Float32 through an ENVI header
// beside the raw file, and numpy's fromfile, astype and scale plus a plain
// write. "MB_per_s" counts the raw file's bytes.
//
// FitsImport/*: a 4096 x 4096 16-bit FITS file with BZERO and BSCALE
// written by astropy: ProcessImportFits into a Real cube, the same import
// handing its lines to a function (no cube), and astropy reading the scaled
// image into memory. The Python baselines include the interpreter's start
// and the library's import, measured alone as */numpy_start and
// */astropy_start.
//
// Jp2Decode/<bits>/* and Jp2Encode/<bits>/*: 8192 x 8192 images of 8 and 16
// bits, coded losslessly with the encoder's fixed parameters (8 resolution
// levels, PCRL, 64 x 64 code-blocks, 256 x 256 precincts, TLM and PLT):
// JP2Decoder writing the decoded lines to a raw file beside opj_decompress
// writing its raw output, and JP2Encoder fed from a raw file line by line
// beside opj_compress of the same raw file. "peak_MiB" is the peak resident
// memory of the process that did the work.
//
// Every measured run is a process of its own, started the same way on both
// sides (for Tavi's side this program again, for the one task), so that both
// pay for a process's start and exit and its peak memory is its own; old
// outputs are removed and the file system written back before the clock
// starts. The files go to TAVI_BENCH_DIR
// (default: the system's temporary folder), which needs about 2.5 GiB.

#include <benchmark/benchmark.h>


#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <functional>
#include <vector>

#include "../BenchmarkMain.h"
#include "../PlainFileCopy.h"
#include "BenchRuns.h"
#include "Buffer.h"
#include "CubeAttributeOutput.h"
#include "IException.h"
#include "JP2Decoder.h"
#include "JP2Encoder.h"
#include "ProcessImport.h"
#include "ProcessImportFits.h"
#include "Progress.h"

using namespace Tavi;

namespace {
  const int rawSide = 8192;
  const int fitsSide = 4096;
  const int jp2Side = 8192;
  const double base = -100.0;
  const double multiplier = 0.25;


  QString work(const QString &name) {
    return Bench::workFolder().filePath(name);
  }

  using Bench::Measured;

  Measured runTool(const QStringList &command) {
    return Bench::runProcess(command);
  }

  //! One measured run per iteration, its outputs removed and the disk settled outside the clock.
  void measure(benchmark::State &state, qint64 bytes, const QStringList &outputs,
               const std::function<Measured()> &run) {
    double peak = 0;
    for (auto _ : state) {
      for (const QString &output : outputs) QFile::remove(output);
      Bench::settleFileSystem(Bench::workFolder().path().toLocal8Bit());
      const Measured measured = run();
      if (!measured.ok) {
        state.SkipWithError("the measured run failed");
        return;
      }
      state.SetIterationTime(measured.seconds);
      peak = std::max(peak, measured.peakMiB);
    }
    state.SetBytesProcessed(bytes * state.iterations());
    state.counters["MB_per_s"] =
        benchmark::Counter(double(bytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_MiB"] = peak;
  }

  //! Writes a file of samples x lines 16-bit words (8-bit bytes when bits is 8) with some texture.
  void writeImage(const QString &path, int samples, int lines, int bits, bool bigEndian) {
    if (QFile::exists(path)) return;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    const int bytes = bits / 8;
    std::vector<unsigned char> line(size_t(samples) * bytes);
    std::uint32_t noise = 12345;
    for (int l = 0; l < lines; l++) {
      for (int s = 0; s < samples; s++) {
        noise = noise * 1664525u + 1013904223u;
        const std::uint32_t smooth = std::uint32_t(s * 3 + l * 2 + (s ^ l) / 16);
        const std::uint32_t v = (smooth + (noise >> 28)) & ((1u << bits) - 1);
        if (bytes == 1) {
          line[s] = (unsigned char)v;
        }
        else {
          line[2 * s + (bigEndian ? 0 : 1)] = (unsigned char)(v >> 8);
          line[2 * s + (bigEndian ? 1 : 0)] = (unsigned char)(v & 0xFF);
        }
      }
      file.write(reinterpret_cast<const char *>(line.data()), qint64(line.size()));
    }
  }

  QString rawInput() {
    const QString path = work("raw16.raw");
    writeImage(path, rawSide, rawSide, 16, true);
    QFile header(work("raw16.hdr"));
    if (!header.exists() && header.open(QIODevice::WriteOnly)) {
      header.write(QString("ENVI\nsamples = %1\nlines = %1\nbands = 1\nheader offset = 0\n"
                           "file type = ENVI Standard\ndata type = 12\ninterleave = bsq\n"
                           "byte order = 1\n")
                       .arg(rawSide)
                       .toLatin1());
    }
    return path;
  }

  void rawImportTask(const QStringList &arguments) {
    ProcessImport import;
    import.Progress()->DisableAutomaticDisplay();
    import.SetInputFile(arguments[0]);
    import.SetDimensions(rawSide, rawSide, 1);
    import.SetPixelType(UnsignedWord);
    import.SetByteOrder(Msb);
    import.SetBase(base);
    import.SetMultiplier(multiplier);
    CubeAttributeOutput att;
    att.setPixelType(Real);
    import.SetOutputCube(arguments[1], att);
    import.StartProcess();
    import.EndProcess();
  }

  void RawImportTavi(benchmark::State &state) {
    const QString input = rawInput();
    const QString output = work("raw16.cub");
    measure(state, qint64(rawSide) * rawSide * 2, {output}, [&] {
      return Bench::runTask("raw", {input, output});
    });
  }

  void RawImportGdal(benchmark::State &state) {
    const QString input = rawInput();
    const QString output = work("raw16_gdal.img");
    measure(state, qint64(rawSide) * rawSide * 2, {output, output + ".aux.xml", work("raw16_gdal.hdr")}, [&] {
      return runTool({"gdal_translate", "-q", "-of", "ENVI", "-ot", "Float32", "-scale", "0", "1",
                      QString::number(base), QString::number(base + multiplier), input, output});
    });
  }

  void RawImportNumpy(benchmark::State &state) {
    const QString input = rawInput();
    const QString output = work("raw16_numpy.f32");
    const QString script = QString("import numpy as np\n"
                                   "a = np.fromfile('%1', dtype='>u2')\n"
                                   "(a.astype(np.float32) * %3 + %4).tofile('%2')\n")
                               .arg(input, output)
                               .arg(multiplier)
                               .arg(base);
    measure(state, qint64(rawSide) * rawSide * 2, {output}, [&] {
      return runTool({"/usr/bin/python3", "-c", script});
    });
  }

  //! The interpreter's start with the library imported, which the Python baselines include.
  void pythonStart(benchmark::State &state, const QString &module) {
    measure(state, 1, {}, [&] { return runTool({"/usr/bin/python3", "-c", "import " + module}); });
  }

  QString fitsInput() {
    const QString path = work("image16.fits");
    if (!QFile::exists(path)) {
      QProcess::execute("/usr/bin/python3",
                        {"-c",
                         QString("import numpy as np\nfrom astropy.io import fits\n"
                                 "s = np.arange(%1)\n"
                                 "a = ((s[:, None] * 7 + s[None, :] * 3) % 60000 - 30000) * 0.5 + 100\n"
                                 "h = fits.PrimaryHDU(a)\n"
                                 "h.scale('int16', bzero=100.0, bscale=0.5)\nh.writeto('%2')\n")
                             .arg(fitsSide)
                             .arg(path)});
    }
    return path;
  }

  void prepareFits(ProcessImportFits &import, const QString &input) {
    import.setFitsFile(FileName(input));
    import.SetOrganization(ProcessImport::BSQ);
    import.setProcessFileStructure(0);
  }

  void ignoreLine(Buffer &) {
  }

  void fitsImportTask(const QStringList &arguments) {
    ProcessImportFits import;
    import.Progress()->DisableAutomaticDisplay();
    prepareFits(import, arguments[0]);
    if (arguments.size() < 2) {
      import.StartProcess(ignoreLine);
      return;
    }
    CubeAttributeOutput att;
    att.setPixelType(Real);
    import.SetOutputCube(arguments[1], att);
    import.StartProcess();
    import.EndProcess();
  }

  void FitsImportTavi(benchmark::State &state) {
    const QString input = fitsInput();
    const QString output = work("fits.cub");
    measure(state, qint64(fitsSide) * fitsSide * 2, {output}, [&] {
      return Bench::runTask("fits", {input, output});
    });
  }

  void FitsImportTaviLines(benchmark::State &state) {
    const QString input = fitsInput();
    measure(state, qint64(fitsSide) * fitsSide * 2, {}, [&] {
      return Bench::runTask("fits", {input});
    });
  }

  void FitsImportAstropy(benchmark::State &state) {
    const QString input = fitsInput();
    const QString script = QString("from astropy.io import fits\n"
                                   "with fits.open('%1') as f:\n"
                                   "    d = f[0].data\n"
                                   "    assert d.dtype.kind == 'f' and d.sum() != 0\n")
                               .arg(input);
    measure(state, qint64(fitsSide) * fitsSide * 2, {}, [&] {
      return runTool({"/usr/bin/python3", "-c", script});
    });
  }

  //! The encoder's own coding parameters, spelled for opj_compress.
  QStringList opjParameters(int levels) {
    QStringList precincts;
    for (int i = 0; i < levels; i++) precincts += "[256,256]";
    return {"-n", QString::number(levels), "-p", "PCRL", "-b", "64,64", "-c",
            precincts.join(','), "-TLM", "-PLT"};
  }

  QString jp2Raw(int bits) {
    const QString path = work(QString("jp2_%1.raw").arg(bits));
    writeImage(path, jp2Side, jp2Side, bits, true);
    return path;
  }

  //! The file both decoders read, coded by opj_compress with the encoder's parameters.
  QString jp2Input(int bits) {
    const QString path = work(QString("jp2_%1.jp2").arg(bits));
    if (!QFile::exists(path)) {
      JP2Encoder sizing(path, jp2Side, jp2Side, 1, bits == 8 ? UnsignedByte : UnsignedWord);
      runTool(QStringList{"opj_compress", "-i", jp2Raw(bits), "-o", path, "-F",
                          QString("%1,%1,1,%2,u").arg(jp2Side).arg(bits)} +
              opjParameters(sizing.ResolutionLevels()));
    }
    return path;
  }

  //! The raw files are big-endian, as opj_compress reads and opj_decompress writes them.
  void swapWords(unsigned char *, size_t) {
  }

  void swapWords(short *words, size_t count) {
    for (size_t i = 0; i < count; i++) {
      const unsigned short word = static_cast<unsigned short>(words[i]);
      words[i] = static_cast<short>((word >> 8) | (word << 8));
    }
  }

  template <typename Sample>
  void decodeToRaw(const QString &input, const QString &output) {
    JP2Decoder decoder(input);
    decoder.OpenFile();
    std::vector<Sample> line(decoder.SampleCount());
    Sample *lines[] = {line.data()};
    FILE *out = std::fopen(output.toLocal8Bit().constData(), "wb");
    for (int l = 0; l < decoder.LineCount(); l++) {
      decoder.Read(lines);
      swapWords(line.data(), line.size());
      std::fwrite(line.data(), sizeof(Sample), line.size(), out);
    }
    std::fclose(out);
  }

  template <typename Sample>
  void encodeFromRaw(const QString &input, const QString &output, PixelType type) {
    JP2Encoder encoder(output, jp2Side, jp2Side, 1, type);
    encoder.OpenFile();
    std::vector<Sample> line(jp2Side);
    Sample *lines[] = {line.data()};
    FILE *in = std::fopen(input.toLocal8Bit().constData(), "rb");
    for (int l = 0; l < jp2Side; l++) {
      if (std::fread(line.data(), sizeof(Sample), line.size(), in) != line.size()) break;
      swapWords(line.data(), line.size());
      encoder.Write(lines);
    }
    std::fclose(in);
  }

  void jp2DecodeTask(const QStringList &arguments) {
    if (arguments[2] == "8") {
      decodeToRaw<unsigned char>(arguments[0], arguments[1]);
    }
    else {
      decodeToRaw<short>(arguments[0], arguments[1]);
    }
  }

  void Jp2DecodeTavi(benchmark::State &state, int bits) {
    const QString input = jp2Input(bits);
    const QString output = work("decoded_tavi.raw");
    measure(state, qint64(jp2Side) * jp2Side * (bits / 8), {output}, [&] {
      return Bench::runTask("jp2decode", {input, output, QString::number(bits)});
    });
  }

  void Jp2DecodeOpj(benchmark::State &state, int bits) {
    const QString input = jp2Input(bits);
    const QString output = work("decoded_opj.raw");
    measure(state, qint64(jp2Side) * jp2Side * (bits / 8), {output}, [&] {
      return runTool({"opj_decompress", "-quiet", "-i", input, "-o", output});
    });
  }

  void jp2EncodeTask(const QStringList &arguments) {
    if (arguments[2] == "8") {
      encodeFromRaw<unsigned char>(arguments[0], arguments[1], UnsignedByte);
    }
    else {
      encodeFromRaw<short>(arguments[0], arguments[1], UnsignedWord);
    }
  }

  void Jp2EncodeTavi(benchmark::State &state, int bits) {
    const QString input = jp2Raw(bits);
    const QString output = work("encoded_tavi.jp2");
    measure(state, qint64(jp2Side) * jp2Side * (bits / 8), {output}, [&] {
      return Bench::runTask("jp2encode", {input, output, QString::number(bits)});
    });
  }

  void Jp2EncodeOpj(benchmark::State &state, int bits) {
    const QString input = jp2Raw(bits);
    const QString output = work("encoded_opj.jp2");
    JP2Encoder sizing(output, jp2Side, jp2Side, 1, bits == 8 ? UnsignedByte : UnsignedWord);
    measure(state, qint64(jp2Side) * jp2Side * (bits / 8), {output}, [&] {
      return runTool(QStringList{"opj_compress", "-i", input, "-o", output, "-F",
                                 QString("%1,%1,1,%2,u").arg(jp2Side).arg(bits)} +
                     opjParameters(sizing.ResolutionLevels()));
    });
  }

  void add(const std::string &name, const std::function<void(benchmark::State &)> &run) {
    benchmark::RegisterBenchmark(name.c_str(), run)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(3);
  }

  void registerAll() {
    add("RawImport/Tavi", RawImportTavi);
    add("RawImport/gdal_translate", RawImportGdal);
    add("RawImport/numpy", RawImportNumpy);
    add("RawImport/numpy_start", [](benchmark::State &s) { pythonStart(s, "numpy"); });
    add("FitsImport/Tavi", FitsImportTavi);
    add("FitsImport/TaviLines", FitsImportTaviLines);
    add("FitsImport/astropy", FitsImportAstropy);
    add("FitsImport/astropy_start",
        [](benchmark::State &s) { pythonStart(s, "astropy.io.fits"); });
    for (int bits : {8, 16}) {
      const std::string b = std::to_string(bits);
      add("Jp2Decode/" + b + "/Tavi", [bits](benchmark::State &s) { Jp2DecodeTavi(s, bits); });
      add("Jp2Decode/" + b + "/opj_decompress", [bits](benchmark::State &s) { Jp2DecodeOpj(s, bits); });
      add("Jp2Encode/" + b + "/Tavi", [bits](benchmark::State &s) { Jp2EncodeTavi(s, bits); });
      add("Jp2Encode/" + b + "/opj_compress", [bits](benchmark::State &s) { Jp2EncodeOpj(s, bits); });
    }
  }
}

int main(int argc, char **argv) {
  Tavi::Bench::addTask("raw", rawImportTask);
  Tavi::Bench::addTask("fits", fitsImportTask);
  Tavi::Bench::addTask("jp2decode", jp2DecodeTask);
  Tavi::Bench::addTask("jp2encode", jp2EncodeTask);
  const int task = Tavi::Bench::runTaskIfAsked(argc, argv);
  if (task >= 0) return task;
  return Tavi::Bench::runBenchmarks(argc, argv, registerAll);
}
