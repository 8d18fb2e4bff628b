#ifndef CubeModelSteps_h
#define CubeModelSteps_h

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ByteOrder.h"
#include "Cube.h"
#include "PixelType.h"

namespace Tavi {
  namespace Testing {
    /**
     * One step of a sequence of operations on a cube, in a form that prints
     * as the C++ expression that makes it, so that a failing sequence can be
     * pasted into a test as it is. The steps are built by the functions of
     * CubeModelSteps and their setters:
     *
     *   create(Real, Cube::Tile, Lsb, 7, 5, 2).scaled(0.5, 2)
     *   write(1, 1, 1, 7, 1, 1).repeat(5).values(12)
     *   read(1, 1, 1, 7, 5, 2)
     *
     * An area (sample, line, band, samples, lines, bands) is walked like a
     * buffer manager walks a cube when repeated: across the samples, then
     * down the lines, then through the bands.
     */
    struct ModelStep {
      enum class Kind {
        WriteBehind,  //!< the write-thread preference for the cubes opened next
        Create,
        OpenLabel,    //!< a label written by the test over a sparse data file
        Write,
        Read,
        Flush,
        Reopen,
        CloseAndOpen,
        DropCache,    //!< every chunk is freed after every operation from now on
        CutDataFile,  //!< close, cut the data file short, open again
        FailWritesPast,
        AllowWrites
      };

      Kind kind = Kind::Flush;

      // The cube of Create and OpenLabel.
      PixelType type = Real;
      Cube::Format format = Cube::Tile;
      ByteOrder order = Lsb;
      int samples = 1, lines = 1, bands = 1;
      double base = 0.0, multiplier = 1.0;
      bool attached = true;
      //! OpenLabel: the tile shape stated in the label.
      std::int64_t tileSamples = 0, tileLines = 0;
      //! OpenLabel and CutDataFile: the DN bytes the data file keeps, all when negative.
      std::int64_t keptBytes = -1;
      //! OpenLabel, Reopen, CloseAndOpen: "r" or "rw".
      std::string access = "rw";
      //! OpenLabel, CloseAndOpen: the bands a read shows.
      std::vector<int> virtualBands;

      //! WriteBehind: "Always", "Optimized" or "Never".
      std::string mode = "Optimized";

      // The area of Write and Read.
      int sample = 1, line = 1, band = 1;
      int areaSamples = 1, areaLines = 1, areaBands = 1;
      int count = 1;
      std::uint64_t valueSeed = 0;
      //! Read: the buffer's own pixel type, the cube's when None.
      PixelType bufferType = None;

      //! FailWritesPast: writes fail from this DN byte on.
      std::int64_t failingByte = 0;

      ModelStep scaled(double newBase, double newMultiplier) const {
        return with(&ModelStep::base, newBase).with(&ModelStep::multiplier, newMultiplier);
      }
      ModelStep detached() const {
        return with(&ModelStep::attached, false);
      }
      ModelStep tiles(std::int64_t newSamples, std::int64_t newLines) const {
        return with(&ModelStep::tileSamples, newSamples).with(&ModelStep::tileLines, newLines);
      }
      ModelStep kept(std::int64_t bytes) const {
        return with(&ModelStep::keptBytes, bytes);
      }
      ModelStep opened(const std::string &newAccess) const {
        return with(&ModelStep::access, newAccess);
      }
      ModelStep showing(const std::vector<int> &bandList) const {
        return with(&ModelStep::virtualBands, bandList);
      }
      ModelStep repeat(int times) const {
        return with(&ModelStep::count, times);
      }
      ModelStep values(std::uint64_t seed) const {
        return with(&ModelStep::valueSeed, seed);
      }
      ModelStep into(PixelType type) const {
        return with(&ModelStep::bufferType, type);
      }

      //! This step with one of its fields changed.
      template <typename T> ModelStep with(T ModelStep::*field, const T &value) const {
        ModelStep step = *this;
        step.*field = value;
        return step;
      }

      bool makesCube() const {
        return kind == Kind::Create || kind == Kind::OpenLabel;
      }

      //! The C++ expression that makes this step.
      std::string pasteable() const {
        std::string text;
        switch (kind) {
          case Kind::WriteBehind:
            return "writeBehind(\"" + mode + "\")";
          case Kind::Create:
            text = "create(" + cubeArguments() + ")";
            break;
          case Kind::OpenLabel:
            text = "openLabel(" + cubeArguments() + ")";
            if (format == Cube::Tile) {
              text += ".tiles(" + number(tileSamples) + ", " + number(tileLines) + ")";
            }
            if (keptBytes >= 0) text += ".kept(" + number(keptBytes) + ")";
            if (access != "rw") text += ".opened(\"" + access + "\")";
            break;
          case Kind::Write:
          case Kind::Read:
            text = std::string(kind == Kind::Write ? "write(" : "read(") + number(sample) + ", " +
                   number(line) + ", " + number(band) + ", " + number(areaSamples) + ", " +
                   number(areaLines) + ", " + number(areaBands) + ")";
            if (count != 1) text += ".repeat(" + number(count) + ")";
            if (kind == Kind::Write && valueSeed != 0) {
              text += ".values(" + std::to_string(valueSeed) + "u)";
            }
            if (kind == Kind::Read && bufferType != None) {
              text += ".into(" + typeName(bufferType) + ")";
            }
            return text;
          case Kind::Flush:
            return "flush()";
          case Kind::Reopen:
            return "reopen(\"" + access + "\")";
          case Kind::CloseAndOpen:
            text = "closeAndOpen(\"" + access + "\")";
            break;
          case Kind::DropCache:
            return "dropCache()";
          case Kind::CutDataFile:
            return "cutDataFile(" + number(keptBytes) + ")";
          case Kind::FailWritesPast:
            return "failWritesPast(" + number(failingByte) + ")";
          case Kind::AllowWrites:
            return "allowWrites()";
        }
        if (makesCube()) {
          if (base != 0.0 || multiplier != 1.0) {
            text += ".scaled(" + number(base) + ", " + number(multiplier) + ")";
          }
          if (!attached) text += ".detached()";
        }
        if (!virtualBands.empty()) {
          text += ".showing({";
          for (size_t i = 0; i < virtualBands.size(); i++) {
            text += (i ? ", " : "") + number(virtualBands[i]);
          }
          text += "})";
        }
        return text;
      }

      static std::string typeName(PixelType type) {
        return pixelTypeText(type).toStdString();
      }

    private:
      std::string cubeArguments() const {
        return typeName(type) + ", " + (format == Cube::Tile ? "Cube::Tile" : "Cube::Bsq") +
               ", " + (order == Msb ? "Msb" : "Lsb") + ", " + number(samples) + ", " +
               number(lines) + ", " + number(bands);
      }

      static std::string number(int value) {
        return std::to_string(value);
      }
      static std::string number(std::int64_t value) {
        return std::to_string(value);
      }
      //! The fewest digits that give the same double back.
      static std::string number(double value) {
        char text[32];
        for (int digits = 15; digits <= 17; digits++) {
          std::snprintf(text, sizeof(text), "%.*g", digits, value);
          if (std::strtod(text, nullptr) == value) break;
        }
        std::string result = text;
        if (result.find_first_of(".en") == std::string::npos) result += ".0";
        return result;
      }
    };

    //! A pasted sequence as a whole.
    using ModelSequence = std::vector<ModelStep>;

    //! The C++ lines of a sequence, ready to paste between braces.
    inline std::string pasteable(const ModelSequence &steps) {
      std::string text;
      for (const ModelStep &step : steps) {
        text += "    " + step.pasteable() + ",\n";
      }
      return text;
    }

    namespace CubeModelSteps {
      inline ModelStep step(ModelStep::Kind kind) {
        ModelStep made;
        made.kind = kind;
        return made;
      }

      inline ModelStep cubeStep(ModelStep::Kind kind, PixelType type, Cube::Format format,
                                ByteOrder order, int samples, int lines, int bands) {
        ModelStep made = step(kind);
        made.type = type;
        made.format = format;
        made.order = order;
        made.samples = samples;
        made.lines = lines;
        made.bands = bands;
        return made;
      }

      inline ModelStep writeBehind(const std::string &mode) {
        return step(ModelStep::Kind::WriteBehind).with(&ModelStep::mode, mode);
      }

      //! A new cube; its pixels read Null until written.
      inline ModelStep create(PixelType type, Cube::Format format, ByteOrder order, int samples,
                              int lines, int bands) {
        return cubeStep(ModelStep::Kind::Create, type, format, order, samples, lines, bands);
      }

      //! A cube whose label the test writes, over a data file of zero bytes (a sparse file).
      inline ModelStep openLabel(PixelType type, Cube::Format format, ByteOrder order,
                                 int samples, int lines, int bands) {
        return cubeStep(ModelStep::Kind::OpenLabel, type, format, order, samples, lines, bands);
      }

      inline ModelStep area(ModelStep::Kind kind, int sample, int line, int band, int samples,
                            int lines, int bands) {
        ModelStep made = step(kind);
        made.sample = sample;
        made.line = line;
        made.band = band;
        made.areaSamples = samples;
        made.areaLines = lines;
        made.areaBands = bands;
        return made;
      }

      inline ModelStep write(int sample, int line, int band, int samples, int lines, int bands) {
        return area(ModelStep::Kind::Write, sample, line, band, samples, lines, bands);
      }

      inline ModelStep read(int sample, int line, int band, int samples, int lines, int bands) {
        return area(ModelStep::Kind::Read, sample, line, band, samples, lines, bands);
      }

      inline ModelStep flush() {
        return step(ModelStep::Kind::Flush);
      }

      inline ModelStep reopen(const std::string &access) {
        return step(ModelStep::Kind::Reopen).with(&ModelStep::access, access);
      }

      inline ModelStep closeAndOpen(const std::string &access) {
        return step(ModelStep::Kind::CloseAndOpen).with(&ModelStep::access, access);
      }

      inline ModelStep dropCache() {
        return step(ModelStep::Kind::DropCache);
      }

      //! The data file keeps this many DN bytes; reads of the chunks it lost fail.
      inline ModelStep cutDataFile(std::int64_t keptBytes) {
        return step(ModelStep::Kind::CutDataFile).with(&ModelStep::keptBytes, keptBytes);
      }

      //! Until allowWrites, no file of the process can be written at or past this DN byte.
      inline ModelStep failWritesPast(std::int64_t byte) {
        return step(ModelStep::Kind::FailWritesPast).with(&ModelStep::failingByte, byte);
      }

      inline ModelStep allowWrites() {
        return step(ModelStep::Kind::AllowWrites);
      }
    }
  }
}

#endif
