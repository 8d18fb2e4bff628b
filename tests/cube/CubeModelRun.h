#ifndef CubeModelRun_h
#define CubeModelRun_h

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QFile>
#include <QList>
#include <QString>

#include "Buffer.h"
#include "Cube.h"
#include "CubeCachingAlgorithm.h"
#include "CubeModel.h"
#include "CubeModelConversion.h"
#include "CubeModelSteps.h"
#include "CubeModelValues.h"
#include "FileSizeLimit.h"
#include "IException.h"
#include "IString.h"
#include "PreferenceSetting.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SpecialPixel.h"
#include "TemporaryFolder.h"

namespace Tavi {
  namespace Testing {
    //! How a sequence ended: the first step that did not do what the model says, and how.
    struct ModelVerdict {
      bool failed = false;
      int step = -1;
      //! What went wrong, in words that do not depend on the values: failures alike share it.
      std::string kind;
      std::string detail;
    };

    //! Frees every cached chunk after every read and write.
    class FreeEveryChunk : public CubeCachingAlgorithm {
      public:
        CacheResult recommendChunksToFree(QList<RawCubeChunk *> allocated,
                                          QList<RawCubeChunk *>, const Buffer &) override {
          return CacheResult(allocated);
        }
    };

    /**
     * Runs a sequence of steps on a real cube in a folder of its own and on
     * a CubeModel side by side, and compares the two after every step: the
     * whole cube when it is small, else the areas just touched and a few
     * pixels anywhere. Each check that fails ends the run with a verdict,
     * so that a failing sequence can be run again while it is shrunk.
     *
     * What the cube must do:
     * - every read returns the values of the model, bit for bit, and the
     *   stored elements in the buffer's raw array when its type is the cube's;
     *   pixels outside the cube's chunks read Null;
     * - a read that reaches a chunk the data file lost fails with an I/O
     *   error, and nothing else fails;
     * - while writes to the file fail, an operation may fail with an I/O
     *   error and with nothing else; a flush that cannot write what was
     *   written since the last flush fails, and one that has nothing to
     *   write past the failing byte does not; once writes work again a flush
     *   succeeds (a failure of the background writer may be reported by the
     *   first one) and every value read back is one the model holds;
     * - closing a cube and opening it read-only shows what the model holds.
     */
    class ModelRun {
      public:
        //! Told the number of each step before it runs.
        void setProgress(std::function<void(int)> progress) {
          m_progress = std::move(progress);
        }

        //! Runs the steps in a temporary folder of its own.
        ModelVerdict run(const ModelSequence &steps) {
          const TemporaryFolder folder;
          return run(steps, folder.path());
        }

        //! Runs the steps in a folder of the caller's, which the run leaves empty.
        ModelVerdict run(const ModelSequence &steps, const QString &folder) {
          ModelVerdict verdict;
          m_folderPath = folder;
          m_labelPath = filePath("model.cub");
          m_dataPath = m_labelPath;
          m_writeMode = "Optimized";
          m_random = ModelRandom(steps.size() * 7919 + 17);
          int index = 0;
          try {
            for (; index < int(steps.size()); index++) {
              m_index = index;
              if (m_progress) m_progress(index);
              m_touched.clear();
              apply(steps[size_t(index)]);
              compareAfterStep();
            }
            m_index = index;
            finish();
          }
          catch (const Mismatch &mismatch) {
            verdict.failed = true;
            verdict.step = std::min(index, int(steps.size()) - 1);
            verdict.kind = mismatch.kind;
            verdict.detail = mismatch.detail;
          }
          m_limit.reset();
          discardCube();
          QFile::remove(filePath("model.cub"));
          QFile::remove(filePath("model.lbl"));
          return verdict;
        }

      private:
        struct Mismatch {
          std::string kind;
          std::string detail;
        };

        QString filePath(const QString &name) const {
          return m_folderPath + "/" + name;
        }

        //! What a call into the library did: nothing, or which error it raised.
        struct Outcome {
          bool raised = false;
          IException::ErrorType type = IException::UnclassifiedError;
          std::string text;

          bool ioError() const {
            return raised && type == IException::IoError;
          }
        };

        [[noreturn]] static void fail(const std::string &kind, const std::string &detail = "") {
          throw Mismatch{kind, detail};
        }

        template <typename Action> Outcome attempt(Action action) {
          Outcome outcome;
          try {
            action();
          }
          catch (IException &e) {
            outcome.raised = true;
            outcome.type = e.errorType();
            outcome.text = e.toString(false).toStdString();
          }
          catch (std::exception &e) {
            fail("an exception that is not an IException left the library", e.what());
          }
          catch (...) {
            fail("an exception of an unknown type left the library");
          }
          return outcome;
        }

        //! what names the operation for the verdict's kind; where tells more in its detail.
        void expectSuccess(const Outcome &outcome, const std::string &what,
                           const std::string &where = "") {
          if (!outcome.raised) return;
          const std::string detail = where.empty() ? outcome.text : where + ": " + outcome.text;
          if (m_limit) {
            if (!outcome.ioError()) {
              fail(what + " failed with an error other than an I/O error while writes fail",
                   detail);
            }
            return;
          }
          fail(what + " failed", detail);
        }

        bool cubeReady() const {
          return m_cube && m_cube->isOpen() && m_model;
        }

        void apply(const ModelStep &step) {
          using Kind = ModelStep::Kind;
          switch (step.kind) {
            case Kind::WriteBehind:    m_writeMode = step.mode; break;
            case Kind::Create:         create(step); break;
            case Kind::OpenLabel:      openLabel(step); break;
            case Kind::Write:          write(step); break;
            case Kind::Read:           read(step); break;
            case Kind::Flush:          flush(); break;
            case Kind::Reopen:         reopen(step.access); break;
            case Kind::CloseAndOpen:   closeAndOpen(step.access, step.virtualBands); break;
            case Kind::DropCache:      dropCache(); break;
            case Kind::CutDataFile:    cutDataFile(step.keptBytes); break;
            case Kind::FailWritesPast: failWritesPast(step.failingByte); break;
            case Kind::AllowWrites:    allowWrites(); break;
          }
        }

        void useWriteMode() {
          setPreference("Performance", "CubeWriteThread", QString::fromStdString(m_writeMode));
        }

        //! The cube before a new one: closed, its files removed.
        void replaceCube() {
          allowWrites();
          if (m_cube && m_cube->isOpen()) {
            const Outcome closed = attempt([&] { m_cube->close(true); });
            expectSuccess(closed, "closing the cube before the next one");
          }
          discardCube();
          QFile::remove(filePath("model.cub"));
          QFile::remove(filePath("model.lbl"));
        }

        void discardCube() {
          if (m_cube) {
            // A cube given up after a failure: whatever its close reports is not asked for.
            try {
              m_cube.reset();
            }
            catch (...) {
            }
          }
          m_model.reset();
          m_hostile = false;
          m_created = false;
          m_createdWriteFailed = false;
          m_written.clear();
        }

        void create(const ModelStep &step) {
          replaceCube();
          useWriteMode();
          m_cube.reset(new Cube);
          m_cube->setDimensions(step.samples, step.lines, step.bands);
          m_cube->setPixelType(step.type);
          m_cube->setFormat(step.format);
          m_cube->setByteOrder(step.order);
          m_cube->setBaseMultiplier(step.base, step.multiplier);
          m_cube->setLabelsAttached(step.attached);
          m_labelPath = filePath(step.attached ? "model.cub" : "model.lbl");
          m_dataPath = filePath("model.cub");
          m_attached = step.attached;
          const Outcome created = attempt([&] { m_cube->create(filePath("model.cub")); });
          expectSuccess(created, "create");
          m_created = !created.raised;
          m_access = "rw";
          m_handlerMode = m_writeMode;

          // The engine converts with the scaling the label states, as a later open does.
          const PvlObject &core = m_cube->label()->findObject("TaviCube").findObject("Core");
          const PvlGroup &pixels = core.findGroup("Pixels");
          const ModelConversion conversion(step.type, toDouble(pixels["Base"][0]),
                                           toDouble(pixels["Multiplier"][0]));
          const std::int64_t dataStart = toInt(core["StartByte"][0]) - 1;
          const int size = SizeOf(step.type);
          const ModelLayout layout =
              step.format == Cube::Tile
                  ? ModelLayout::tiled(step.samples, step.lines, step.bands, size, dataStart,
                                       toInt(core["TileSamples"][0]), toInt(core["TileLines"][0]))
                  : ModelLayout::bandSequential(step.samples, step.lines, step.bands, size,
                                                dataStart);
          m_model.reset(new CubeModel(layout, conversion, conversion.storedCodeOf(Null)));
        }

        //! A label of the test's own over a data file that holds only zero bytes.
        void openLabel(const ModelStep &step) {
          replaceCube();
          const int size = SizeOf(step.type);
          // Room for the label as the cube writes it back at close.
          const std::int64_t labelBytes = step.attached ? 16384 : 0;
          const ModelLayout layout =
              step.format == Cube::Tile
                  ? ModelLayout::tiled(step.samples, step.lines, step.bands, size, labelBytes,
                                       step.tileSamples, step.tileLines)
                  : ModelLayout::bandSequential(step.samples, step.lines, step.bands, size,
                                                labelBytes);
          // A chunk of 2 GiB or more cannot be held in memory; the cube may refuse it.
          m_hostile = layout.bytesPerChunk() >= (__int128(1) << 31);
          m_attached = step.attached;
          m_labelPath = filePath(step.attached ? "model.cub" : "model.lbl");
          m_dataPath = filePath("model.cub");

          QByteArray label = labelText(step, labelBytes).toLatin1();
          if (step.attached) {
            label.append(QByteArray(int(labelBytes - label.size()), '\0'));
          }
          QFile labelFile(m_labelPath);
          if (!labelFile.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
              labelFile.write(label) != label.size()) {
            fail("the test cannot write its label", m_labelPath.toStdString());
          }
          labelFile.close();
          if (!step.attached) {
            QFile data(m_dataPath);
            if (!data.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
              fail("the test cannot make the data file", m_dataPath.toStdString());
            }
          }
          // More than a file system holds stays sparse up to its limit.
          __int128 kept = layout.dataBytes();
          if (step.keptBytes >= 0) kept = std::min<__int128>(kept, step.keptBytes);
          kept = std::min<__int128>(kept, __int128(1) << 40);
          if (!QFile::resize(m_dataPath, qint64(labelBytes + kept))) {
            fail("the test cannot make the sparse data file", m_dataPath.toStdString());
          }

          const ModelConversion conversion(step.type, step.base, step.multiplier);
          m_model.reset(new CubeModel(layout, conversion, 0));
          m_model->cutFileAt(labelBytes + kept);
          if (!openCube(step.access, step.virtualBands)) {
            discardCube();
          }
        }

        static QString labelText(const ModelStep &step, std::int64_t labelBytes) {
          QString core = QString("    StartByte = %1\n").arg(labelBytes + 1);
          if (!step.attached) {
            core += "    ^Core = model.cub\n";
          }
          if (step.format == Cube::Tile) {
            core += QString("    Format = Tile\n    TileSamples = %1\n    TileLines = %2\n")
                        .arg(step.tileSamples)
                        .arg(step.tileLines);
          }
          else {
            core += "    Format = BandSequential\n";
          }
          char scaling[128];
          std::snprintf(scaling, sizeof(scaling), "      Base = %.17g\n      Multiplier = %.17g\n",
                        step.base, step.multiplier);
          return "Object = TaviCube\n  Object = Core\n" + core +
                 QString("    Group = Dimensions\n      Samples = %1\n      Lines = %2\n"
                         "      Bands = %3\n    End_Group\n")
                     .arg(step.samples)
                     .arg(step.lines)
                     .arg(step.bands) +
                 "    Group = Pixels\n      Type = " + pixelTypeText(step.type) +
                 "\n      ByteOrder = " + (step.order == Msb ? "Msb" : "Lsb") + "\n" + scaling +
                 "    End_Group\n  End_Object\nEnd_Object\n" +
                 QString("Object = Label\n  Bytes = %1\nEnd_Object\nEnd\n")
                     .arg(labelBytes ? labelBytes : 65536);
        }

        //! Opens the cube's label again; false when a hostile label was refused.
        bool openCube(const std::string &access, const std::vector<int> &bands) {
          useWriteMode();
          if (!m_cube) m_cube.reset(new Cube);
          QList<QString> bandList;
          for (int band : bands) bandList.append(QString::number(band));
          m_cube->setVirtualBands(bandList);
          const Outcome opened =
              attempt([&] { m_cube->open(m_labelPath, QString::fromStdString(access)); });
          if (opened.raised && m_hostile) {
            return false;
          }
          expectSuccess(opened, "open \"" + access + "\"");
          m_access = access;
          m_handlerMode = m_writeMode;
          m_model->setVirtualBands(bands);
          return true;
        }

        //! The buffers of a step's walk: across the samples, down the lines, through the bands.
        std::vector<ModelArea> walk(const ModelStep &step) const {
          std::vector<ModelArea> areas;
          const ModelLayout &layout = m_model->layout();
          const auto steps = [](std::int64_t first, std::int64_t extent, std::int64_t size) {
            return first <= extent ? std::max<std::int64_t>(1, (extent - first + size) / size) : 1;
          };
          const std::int64_t across = steps(step.sample, layout.samples, step.areaSamples);
          const std::int64_t down = steps(step.line, layout.lines, step.areaLines);
          const std::int64_t bandLimit = std::max<std::int64_t>(m_model->bandsShown(), step.band);
          for (std::int64_t k = 0; k < step.count; k++) {
            ModelArea area;
            area.samples = step.areaSamples;
            area.lines = step.areaLines;
            area.bands = step.areaBands;
            area.sample = step.sample + (k % across) * step.areaSamples;
            area.line = step.line + (k / across % down) * step.areaLines;
            area.band = step.band + (k / across / down) * step.areaBands;
            if (area.band > bandLimit || area.lastSample() > INT_MAX || area.lastLine() > INT_MAX ||
                area.lastBand() > INT_MAX || area.pixels() > maximumBufferPixels) {
              break;
            }
            areas.push_back(area);
          }
          return areas;
        }

        static void place(Buffer &buffer, const ModelArea &area) {
          buffer.SetBasePosition(int(area.sample), int(area.line), int(area.band));
        }

        bool hasArea(const ModelStep &step) const {
          return step.areaSamples >= 1 && step.areaLines >= 1 && step.areaBands >= 1;
        }

        void write(const ModelStep &step) {
          if (!cubeReady() || !hasArea(step)) return;
          const ModelValues values(m_model->conversion());
          std::int64_t k = 0;
          for (const ModelArea &area : walk(step)) {
            // Writes through a band selection are not settled; none go to chunks the file lost.
            if (m_model->hasVirtualBands() || m_model->reachesCut(area, false)) continue;
            Buffer buffer(step.areaSamples, step.areaLines, step.areaBands,
                          m_model->conversion().type());
            place(buffer, area);
            for (int i = 0; i < buffer.size(); i++) {
              buffer[i] = values.valueFor(step.valueSeed, k, i);
            }
            k++;
            const Outcome written = attempt([&] { m_cube->write(buffer); });
            if (m_access == "r") {
              if (written.type != IException::ProgrammerError) {
                fail("a write to a read-only cube did not fail as a programmer error",
                     written.text);
              }
              continue;
            }
            if (written.raised) {
              expectSuccess(written, "a write");
              m_createdWriteFailed = m_created;
            }
            store(buffer, area, !written.raised);
            if (m_limit) m_model->noteWritten(area, !written.raised);
            m_touched.push_back(area);
            remember(area);
          }
        }

        //! The last areas written, which the checks of a large cube read again.
        void remember(const ModelArea &area) {
          if (m_written.size() == keptWrittenAreas) {
            m_written.erase(m_written.begin());
          }
          m_written.push_back(area);
        }

        void store(const Buffer &buffer, const ModelArea &area, bool certain) {
          if (!m_model->reachesCube(area)) return;
          const ModelConversion &conversion = m_model->conversion();
          const std::int64_t bands = m_model->layout().bands;
          int i = 0;
          for (std::int64_t b = area.band; b <= area.lastBand(); b++) {
            for (std::int64_t l = area.line; l <= area.lastLine(); l++) {
              for (std::int64_t s = area.sample; s <= area.lastSample(); s++, i++) {
                if (b >= 1 && b <= bands && m_model->inPaddedPlane(s, l)) {
                  m_model->store(s, l, b, conversion.storedCodeOf(buffer[i]), certain);
                }
              }
            }
          }
        }

        void read(const ModelStep &step) {
          if (!cubeReady() || !hasArea(step)) return;
          const PixelType type =
              step.bufferType == None ? m_model->conversion().type() : step.bufferType;
          for (const ModelArea &area : walk(step)) {
            readAndCompare(area, type, "read");
            m_touched.push_back(area);
          }
        }

        //! Reads the area and compares it with the model; reads that must fail must fail.
        void readAndCompare(const ModelArea &area, PixelType type, const std::string &what) {
          Buffer buffer(int(area.samples), int(area.lines), int(area.bands), type);
          place(buffer, area);
          // A pixel the read leaves alone keeps a value that no read returns: reads never give NaN.
          buffer = unsetValue();
          std::memset(buffer.RawData(), 0xA5, size_t(buffer.size()) * size_t(SizeOf(type)));
          const bool lost = m_model->reachesCut(area, true);
          const Outcome outcome = attempt([&] { m_cube->read(buffer); });
          if (lost) {
            if (!outcome.ioError()) {
              fail("a " + what + " of chunks the data file lost did not fail with an I/O error",
                   describe(area) + (outcome.raised ? ": " + outcome.text : ""));
            }
            return;
          }
          if (outcome.raised) {
            expectSuccess(outcome, "a " + what, describe(area));
            return;
          }
          compare(buffer, area, what);
        }

        void compare(const Buffer &buffer, const ModelArea &area, const std::string &what) {
          const bool reaches = m_model->reachesCube(area);
          const ModelConversion &conversion = m_model->conversion();
          const int size = SizeOf(buffer.Type());
          const bool rawChecked = buffer.Type() == conversion.type();
          const char *raw = static_cast<const char *>(buffer.RawData());
          std::int64_t wrong = 0;
          std::string examples;
          int i = 0;
          for (std::int64_t b = area.band; b <= area.lastBand(); b++) {
            const std::int64_t physical = m_model->physicalBand(b);
            for (std::int64_t l = area.line; l <= area.lastLine(); l++) {
              for (std::int64_t s = area.sample; s <= area.lastSample(); s++, i++) {
                const double value = buffer[i];
                std::string problem;
                if (reaches && physical > 0 && m_model->inPaddedPlane(s, l)) {
                  const StoredCode expected = m_model->code(s, l, physical);
                  const StoredCode element =
                      rawChecked ? ModelConversion::codeAt(raw + i * size, size) : 0;
                  if (!m_model->allowsValue(s, l, physical, value)) {
                    problem = "expected " + text(conversion.valueOf(expected)) + " (element " +
                              hex(expected) + ")";
                  }
                  else if (rawChecked && !m_model->allows(s, l, physical, element)) {
                    problem = "raw element " + hex(element) + ", expected " + hex(expected);
                  }
                  else {
                    m_model->settle(s, l, physical, value);
                  }
                }
                else if (ModelConversion::doubleBits(value) != ModelConversion::doubleBits(Null)) {
                  problem = "expected Null outside the cube's chunks";
                }
                if (!problem.empty()) {
                  if (wrong < 4) {
                    examples += "\n      sample " + std::to_string(s) + " line " +
                                std::to_string(l) + " band " + std::to_string(b) + ": read " +
                                text(value) + ", " + problem;
                  }
                  wrong++;
                }
              }
            }
          }
          if (wrong > 0) {
            fail("a " + what + " returned other values than the model holds" +
                     (m_limit ? " while writes fail" : ""),
                 describe(area) + ": " + std::to_string(wrong) + " of " +
                     std::to_string(area.pixels()) + " pixels differ" + examples);
          }
        }

        void flush() {
          if (!cubeReady()) return;
          const Outcome flushed = attempt([&] { m_cube->clearIoCache(); });
          if (!m_limit) {
            expectSuccess(flushed, "a flush");
            return;
          }
          judgeFlushWhileWritesFail(flushed, "a flush");
        }

        /*
         * While writes fail: a flush must fail when data written since the
         * last good flush lies past the failing byte, since it cannot reach
         * the file, and must not fail when nothing it may have to write does.
         */
        void judgeFlushWhileWritesFail(const Outcome &outcome, const std::string &what,
                                       bool closing = false) {
          if (outcome.raised && !outcome.ioError()) {
            fail(what + " failed with an error other than an I/O error while writes fail",
                 outcome.text);
          }
          if (!outcome.raised && m_model->dirtyPast(m_failingOffset, false)) {
            fail(what + " reported success though written data could not reach the file");
          }
          if (outcome.raised && !m_model->dirtyPast(m_failingOffset, true) &&
              !(closing && labelMayFail())) {
            fail(what + " failed though it had nothing to write past the failing byte",
                 outcome.text);
          }
          if (!outcome.raised) {
            m_model->noteFlushed();
          }
        }

        /*
         * A cube created and not written whole takes no name: its close fails
         * with an I/O error and leaves no file, and the run goes on without it.
         */
        void judgeCloseOfANewCubeNotWrittenWhole(const Outcome &outcome, const std::string &what) {
          if (!outcome.ioError()) {
            fail(what + " of a new cube whose writes failed did not fail with an I/O error",
                 outcome.text);
          }
          if (QFile::exists(m_labelPath) || QFile::exists(m_dataPath)) {
            fail(what + " of a new cube whose writes failed left its files");
          }
          discardCube();
        }

        //! A detached label is a file of its own, written whole at close from its first byte on.
        bool labelMayFail() const {
          return !m_attached && m_failingOffset < 65536;
        }

        //! Closes the cube for an open that follows; false when its data could not be kept.
        bool closeCube() {
          const Outcome closed = attempt([&] { m_cube->close(); });
          if (m_createdWriteFailed) {
            judgeCloseOfANewCubeNotWrittenWhole(closed, "a close");
            return false;
          }
          m_created = false;
          if (m_limit) {
            judgeFlushWhileWritesFail(closed, "a close", true);
            if (closed.raised) {
              // The cube is closed and what it could not write is gone: nothing is known any more.
              discardCube();
              return false;
            }
            return true;
          }
          expectSuccess(closed, "a close");
          return true;
        }

        void reopen(const std::string &access) {
          if (!cubeReady()) return;
          if (m_limit) {
            // A reopen closes first; judged as a close.
            closeAndOpen(access, m_model->virtualBands());
            return;
          }
          useWriteMode();
          const Outcome reopened = attempt([&] { m_cube->reopen(QString::fromStdString(access)); });
          if (m_createdWriteFailed) {
            judgeCloseOfANewCubeNotWrittenWhole(reopened, "a reopen");
            return;
          }
          m_created = false;
          if (reopened.raised && m_hostile) {
            discardCube();
            return;
          }
          expectSuccess(reopened, "reopen \"" + access + "\"");
          m_access = access;
          m_handlerMode = m_writeMode;
        }

        void closeAndOpen(const std::string &access, const std::vector<int> &bands) {
          if (!cubeReady() || !closeCube()) return;
          if (!openCube(access, bands)) discardCube();
        }

        void dropCache() {
          if (!cubeReady()) return;
          m_cube->addCachingAlgorithm(new FreeEveryChunk);
        }

        void cutDataFile(std::int64_t keptBytes) {
          if (!cubeReady() || keptBytes < 0) return;
          const std::vector<int> bands = m_model->virtualBands();
          const std::string access = m_access;
          if (!closeCube()) return;
          const std::int64_t start = m_model->layout().dataStart;
          const qint64 size = QFile(m_dataPath).size();
          const qint64 kept = std::min<qint64>(size, start + keptBytes);
          if (!QFile::resize(m_dataPath, kept)) {
            fail("the test cannot cut the data file", m_dataPath.toStdString());
          }
          m_model->cutFileAt(kept);
          if (!openCube(access, bands)) discardCube();
        }

        void failWritesPast(std::int64_t byte) {
          if (!cubeReady() || m_limit || m_access != "rw") return;
          flush();
          m_model->noteFlushed();
          m_failingOffset = m_model->layout().dataStart + std::max<std::int64_t>(byte, 0);
          m_limit.reset(new FileSizeLimit(std::int64_t(m_failingOffset)));
        }

        void allowWrites() {
          if (!m_limit) return;
          m_limit.reset();
          if (!cubeReady()) return;
          Outcome flushed = attempt([&] { m_cube->clearIoCache(); });
          // The background writer's failure may be told only now, by the first call after it.
          if (flushed.ioError() && m_handlerMode != "Never") {
            flushed = attempt([&] { m_cube->clearIoCache(); });
          }
          expectSuccess(flushed, "the first flush once writes work again");
          m_model->noteFlushed();
          compareEverything("read once writes work again");
        }

        //! The last check: the file, opened afresh, holds what the model holds.
        void finish() {
          allowWrites();
          if (!cubeReady() || m_hostile) return;
          if (!closeCube()) return;
          if (!openCube("r", {})) return;
          compareEverything("read of the closed cube");
        }

        void compareAfterStep() {
          if (!cubeReady()) return;
          if (isSmall() && !m_model->anyCut()) {
            // Whole bricks and whole lines take different paths through the engine.
            if (m_index % 2 == 0) {
              compareWhole("read after the step");
            }
            else {
              compareByLines("read after the step");
            }
            return;
          }
          if (m_model->anyCut() && isSmall()) {
            compareByLines("read after the step");
            return;
          }
          const size_t first = m_touched.size() > 4 ? m_touched.size() - 4 : 0;
          for (size_t i = first; i < m_touched.size(); i++) {
            compareArea(m_touched[i], "read after the step");
          }
          compareRandomPixels(16, "read after the step");
        }

        void compareEverything(const std::string &what) {
          if (!cubeReady()) return;
          if (isSmall()) {
            if (m_model->anyCut()) {
              compareByLines(what);
            }
            else {
              compareWhole(what);
            }
            return;
          }
          for (const ModelArea &area : m_written) {
            compareArea(area, what);
          }
          compareRandomPixels(64, what);
        }

        bool isSmall() const {
          return m_model->paddedPixels() <= smallCubePixels;
        }

        //! The padded extent and one pixel around it, which must read Null.
        void compareWhole(const std::string &what) {
          const ModelLayout &layout = m_model->layout();
          ModelArea area;
          area.sample = 0;
          area.line = 0;
          area.samples = layout.paddedSamples() + 2;
          area.lines = layout.paddedLines() + 2;
          area.bands = m_model->bandsShown();
          checkRead(area, what);
        }

        void compareByLines(const std::string &what) {
          const ModelLayout &layout = m_model->layout();
          for (std::int64_t b = 1; b <= m_model->bandsShown(); b++) {
            for (std::int64_t l = 1; l <= layout.lines; l++) {
              ModelArea line;
              line.line = l;
              line.band = b;
              line.samples = layout.samples;
              if (!m_model->reachesCut(line, true)) {
                checkRead(line, what);
              }
            }
          }
        }

        void compareArea(ModelArea area, const std::string &what) {
          const ModelLayout &layout = m_model->layout();
          const std::int64_t firstSample = std::max<std::int64_t>(area.sample, 1);
          const std::int64_t firstLine = std::max<std::int64_t>(area.line, 1);
          const std::int64_t firstBand = std::max<std::int64_t>(area.band, 1);
          area.samples = std::min(area.lastSample(), layout.paddedSamples()) - firstSample + 1;
          area.lines = std::min(area.lastLine(), layout.paddedLines()) - firstLine + 1;
          area.bands = std::min(area.lastBand(), m_model->bandsShown()) - firstBand + 1;
          area.sample = firstSample;
          area.line = firstLine;
          area.band = firstBand;
          if (area.samples < 1 || area.lines < 1 || area.bands < 1 || !m_model->reachesCube(area) ||
              area.pixels() > maximumBufferPixels || m_model->reachesCut(area, true)) {
            return;
          }
          checkRead(area, what);
        }

        void compareRandomPixels(int count, const std::string &what) {
          const ModelLayout &layout = m_model->layout();
          // Each pixel may bring a chunk of its own into memory.
          const __int128 fitting = (__int128(16) << 20) / layout.bytesPerChunk();
          count = int(std::max<__int128>(2, std::min<__int128>(count, fitting)));
          for (int i = 0; i < count; i++) {
            ModelArea pixel;
            pixel.sample = m_random.between(1, layout.samples);
            pixel.line = m_random.between(1, layout.lines);
            pixel.band = m_random.between(1, m_model->bandsShown());
            if (!m_model->reachesCut(pixel, true)) {
              checkRead(pixel, what);
            }
          }
        }

        void checkRead(const ModelArea &area, const std::string &what) {
          readAndCompare(area, m_model->conversion().type(), what);
        }

        static std::string describe(const ModelArea &area) {
          return "the area at sample " + std::to_string(area.sample) + ", line " +
                 std::to_string(area.line) + ", band " + std::to_string(area.band) + " of " +
                 std::to_string(area.samples) + " x " + std::to_string(area.lines) + " x " +
                 std::to_string(area.bands);
        }

        //! A NaN of a pattern of its own.
        static double unsetValue() {
          const std::uint64_t bits = 0x7FF4DEADBEEF0000ULL;
          double value;
          std::memcpy(&value, &bits, sizeof(value));
          return value;
        }

        static std::string text(double value) {
          const StoredCode bits = ModelConversion::doubleBits(value);
          if (bits == ModelConversion::doubleBits(unsetValue())) {
            return "nothing (the pixel was left as it was)";
          }
          const struct {
            double special;
            const char *name;
          } specials[] = {{Null, "Null"}, {Lrs, "Lrs"}, {Lis, "Lis"}, {His, "His"}, {Hrs, "Hrs"}};
          for (const auto &special : specials) {
            if (bits == ModelConversion::doubleBits(special.special)) return special.name;
          }
          char buffer[40];
          std::snprintf(buffer, sizeof(buffer), "%.17g", value);
          return buffer;
        }

        static std::string hex(StoredCode code) {
          char buffer[24];
          std::snprintf(buffer, sizeof(buffer), "0x%llx", (unsigned long long)code);
          return buffer;
        }

        //! Cubes up to this many pixels are compared whole after every step.
        static constexpr std::int64_t smallCubePixels = 1 << 16;
        static constexpr std::int64_t maximumBufferPixels = std::int64_t(1) << 23;
        static constexpr size_t keptWrittenAreas = 64;

        std::function<void(int)> m_progress;
        QString m_folderPath;
        std::unique_ptr<Cube> m_cube;
        std::unique_ptr<CubeModel> m_model;
        //! A label with chunks too large to hold, which the cube may refuse at any open.
        bool m_hostile = false;
        //! The open cube was created, and a write into it failed since: its close keeps no cube.
        bool m_created = false;
        bool m_createdWriteFailed = false;
        bool m_attached = true;
        QString m_labelPath;
        QString m_dataPath;
        std::string m_access = "rw";
        std::string m_writeMode = "Optimized";
        //! The write mode the open cube's handler was made with.
        std::string m_handlerMode = "Optimized";
        std::unique_ptr<FileSizeLimit> m_limit;
        __int128 m_failingOffset = 0;
        std::vector<ModelArea> m_touched;
        std::vector<ModelArea> m_written;
        int m_index = 0;
        ModelRandom m_random{1};
    };

  }
}

#endif
