/*
 * Turns a seed and a number into a repeatable list of cube steps, and cuts a failing list down to
 * a short one. A scenario first draws a plan of the cube, then each added step reads that plan and
 * updates it, so later steps fit the access, bands and size the cube has by then. The shrinker
 * knows nothing of plans: it edits the finished steps and lets the runner it was given judge each
 * candidate. A candidate replaces the current list only if its failure has the same kind as the
 * first one, and the search ends when a full pass changes nothing or the time is spent.
 */
#ifndef CubeModelScenarios_h
#define CubeModelScenarios_h

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <functional>
#include <vector>

#include "CubeModelRun.h"
#include "CubeModelSteps.h"
#include "CubeModelValues.h"

namespace Tavi {
  namespace Testing {
    /**
     * Makes the random sequences of a seed: each one a cube, created or
     * opened from a label of the test's own, and steps on it. The n-th
     * sequence of a seed is always the same, so that one can be made again
     * alone. Most cubes are small and of random shape, type and layout; every
     * so many sequences one of the rare cubes comes instead: a line of more
     * than 4 MiB, a band of more than 1 GiB, tiles of one pixel over more
     * than 2^32 pixels, tiles too large to hold, a line across many tile
     * columns, chunks large enough to be read ahead.
     */
    class ModelScenarios {
      public:
        explicit ModelScenarios(std::uint64_t seed) : m_seed(seed) {
        }

        // Of each 60 numbers the first seven, slots 0 to 6, give the rare cubes. Number 0 is
        // excepted, so the kind of slot 0 first comes at number 60, while numbers 1 to 6 already
        // give the other six.
        static constexpr int rareEvery = 60;
        static constexpr int rareKinds = 7;

        // Draws the plan first, then writes the sequence from it: the write-behind mode, the cube,
        // and the steps on it. It keeps no state between calls, so sequences can be made in any
        // order.
        ModelSequence scenario(std::uint64_t number) const {
          // The generator is built anew from the seed and the number alone, which is what makes a
          // sequence repeatable. Each draw below moves it on, so adding, removing or reordering a
          // draw changes what follows it, and a seed and number noted earlier then give another
          // sequence.
          ModelRandom random(ModelRandom::mix(m_seed) ^ ModelRandom::mix(number + 1));
          Plan plan;
          const int slot = int(number % rareEvery);
          const bool rare = number > 0 && slot < rareKinds;
          if (rare) {
            plan = rareCube(slot, random);
          }
          else if (random.chance(12)) {
            plan = largeChunkCube(random);
          }
          else {
            plan = ordinaryCube(random);
          }
          ModelSequence steps;
          const char *modes[] = {"Always", "Optimized", "Never"};
          // A plan that names a mode keeps it and takes no draw here. Ordinary cubes, large chunk
          // cubes and the last rare kind leave it empty.
          const std::string mode = plan.mode.empty() ? random.pick(modes) : plan.mode;
          steps.push_back(CubeModelSteps::writeBehind(mode));
          steps.push_back(plan.cube);
          // This counts calls of addStep, not steps: a call may add nothing, when its choice does
          // not suit the cube, or a whole spell of failing writes.
          const int count = rare ? int(random.between(3, 8)) : int(random.between(5, 18));
          for (int i = 0; i < count; i++) {
            addStep(plan, random, steps);
          }
          return steps;
        }

      private:
        //! What the steps need to know of the cube.
        struct Plan {
          // The step that makes the cube. Its virtualBands are kept up to date when a later step
          // opens the cube again, so they tell the present state and not only the first one.
          ModelStep cube;
          std::string mode;
          // Sides of one stored chunk in pixels. Areas shaped like tiles and failing writes at the
          // start of a chunk are derived from them.
          std::int64_t chunkSamples = 1, chunkLines = 1;
          // Size of the cube's data by its layout, for tiled cubes at most 2^62. Random byte
          // positions for cuts and failing writes are drawn below it.
          std::int64_t dataBytes = 0;
          // The access the cube has after the steps added so far, "r" or "rw". Whatever adds a
          // step that changes it must change it here too.
          std::string access = "rw";
          // Number of bands a read can address: the length of the virtual band list, or the cube's
          // own bands without one. Writes use the cube's own bands instead.
          int bandsShown = 1;
          // Set for cubes whose full size is out of reach for a test: areas stay small, and cuts
          // and failing writes are left out.
          bool huge = false;
          // Set for the cube with enormous tiles. It counts as not writable whatever its access,
          // and its data file is not cut again.
          bool hostile = false;
          // Set once the data file has been shortened, and not cleared after that. No spell of
          // failing writes is added from then on.
          bool cut = false;
          ModelStep lastArea;
          bool hasLastArea = false;
        };

        // Draws a size from 1 to the limit, favouring powers of two and their neighbours, where
        // off-by-one errors at tile and buffer edges show. A draw above the limit is thrown away;
        // after eight of them a small size clamped to the limit is taken, so a limit of 1 still
        // ends, with 1.
        static std::int64_t sizeChoice(ModelRandom &random, std::int64_t limit) {
          const std::int64_t sizes[] = {1,   2,   3,   4,   5,   7,    8,    9,    15,   16,   17,
                                        31,  32,  33,  63,  64,  65,   127,  128,  129,  255,
                                        256, 257, 511, 512, 513, 1023, 1024, 1025, 2047, 2048,
                                        2049};
          for (int tries = 0; tries < 8; tries++) {
            const std::int64_t size =
                random.chance(40) ? random.between(1, 40) : random.pick(sizes);
            if (size <= limit) return size;
          }
          return std::max<std::int64_t>(1, std::min<std::int64_t>(limit, random.between(1, 9)));
        }

        //! The tile side a new cube gets: the side itself, else a divisor above 128, else 128.
        static std::int64_t newTileSide(std::int64_t side, int elementSize) {
          // The largest side shrinks with the element: 2048 for one byte, 512 for four, 256 for
          // eight.
          const std::int64_t maximum = 2048 / elementSize;
          if (side <= maximum) return side;
          // Counting down finds the largest divisor. With one byte, 4097 samples are 17 times 241,
          // so the side is 241; with four bytes, 1049088 samples divide by 512 at once and give
          // 2049 columns.
          for (std::int64_t size = maximum; size > 128; size--) {
            if (side % size == 0) return size;
          }
          // 128 is taken whether it divides the side or not, so the last tile may reach beyond the
          // cube.
          return 128;
        }

        // Derives the chunk sides, data size, access and band count from the cube step. It must
        // run after the cube's shape, type, tiles, access and bands are settled, and before
        // anything draws a byte position below dataBytes.
        static void finishPlan(Plan &plan) {
          const ModelStep &cube = plan.cube;
          const int size = SizeOf(cube.type);
          if (cube.format == Cube::Bsq) {
            const ModelLayout layout =
                ModelLayout::bandSequential(cube.samples, cube.lines, cube.bands, size, 0);
            plan.chunkSamples = layout.chunkSamples;
            plan.chunkLines = layout.chunkLines;
            plan.dataBytes = std::int64_t(layout.dataBytes());
          }
          else {
            // An opened label brings its own tile sides, while a created cube gets the ones
            // newTileSide works out from its size.
            const bool stated = cube.kind == ModelStep::Kind::OpenLabel;
            plan.chunkSamples = stated ? cube.tileSamples : newTileSide(cube.samples, size);
            plan.chunkLines = stated ? cube.tileLines : newTileSide(cube.lines, size);
            const ModelLayout layout = ModelLayout::tiled(cube.samples, cube.lines, cube.bands,
                                                          size, 0, plan.chunkSamples,
                                                          plan.chunkLines);
            // The size is capped before it is narrowed to 64 bits. One tile of 2000000000 by
            // 2000000000 four-byte pixels takes 1.6e19 bytes, more than a signed 64-bit number
            // holds, and would otherwise turn into a meaningless bound.
            const __int128 bytes = std::min(layout.dataBytes(), __int128(1) << 62);
            plan.dataBytes = std::int64_t(bytes);
          }
          plan.access = cube.kind == ModelStep::Kind::Create ? "rw" : cube.access;
          plan.bandsShown = cube.virtualBands.empty() ? cube.bands : int(cube.virtualBands.size());
          // A negative keptBytes means the whole file is there; zero is already a cut, to nothing.
          plan.cut = cube.keptBytes >= 0;
        }

        // Repeated entries give a type its weight: UnsignedByte and Real fill three of the 13
        // places each, SignedWord two, and the other five types one.
        static PixelType randomType(ModelRandom &random) {
          // The types of the format's own tables most often.
          const PixelType types[] = {UnsignedByte,  UnsignedByte,    UnsignedByte, SignedWord,
                                     SignedWord,    Real,            Real,         Real,
                                     UnsignedWord,  SignedByte,      SignedInteger,
                                     UnsignedInteger, Double};
          return random.pick(types);
        }

        // The pairs include negative multipliers, which reverse the order of values, and steps
        // such as 0.1 that binary floating point cannot hold exactly, so rounding comes into play.
        // Without a draw the cube keeps the scaling it came with.
        static ModelStep withRandomScaling(ModelStep cube, ModelRandom &random) {
          const struct {
            double base, multiplier;
          } scalings[] = {{0.3, 0.1},  {-3.5, 0.25}, {100.0, 3.0},   {0.0, 0.7},  {5.0, -0.5},
                          {1e6, 0.001}, {-0.25, 0.75}, {0.0, 0.1},   {2.5, 1e-3}, {-7.0, 11.0}};
          if (random.chance(40)) {
            const auto &scaling = random.pick(scalings);
            cube = cube.scaled(scaling.base, scaling.multiplier);
          }
          return cube;
        }

        // Lists one to four bands in any order, repeats allowed. A cube of one band may thus be
        // shown as 1, 1, 1, and then has three bands for a reader.
        static std::vector<int> randomBands(ModelRandom &random, int bands) {
          std::vector<int> list;
          const int count = int(random.between(1, 4));
          for (int i = 0; i < count; i++) {
            list.push_back(int(random.between(1, bands)));
          }
          return list;
        }

        // Keeps a cube to about 40000 pixels over all its bands, so that whole passes stay quick.
        static Plan ordinaryCube(ModelRandom &random) {
          Plan plan;
          const PixelType type = randomType(random);
          const Cube::Format format = random.chance(60) ? Cube::Tile : Cube::Bsq;
          const ByteOrder order = random.chance(50) ? Lsb : Msb;
          const std::int64_t bands =
              random.chance(85) ? random.between(1, 3) : random.between(4, 6);
          // The samples are drawn first and the lines get what is left. With 3 bands the samples
          // may reach 13333; if 2049 are drawn, at most 6 lines remain.
          const std::int64_t samples = sizeChoice(random, 40000 / bands);
          const std::int64_t lines =
              sizeChoice(random, std::max<std::int64_t>(1, 40000 / bands / samples));
          const auto cube = random.chance(65) ? CubeModelSteps::create : CubeModelSteps::openLabel;
          plan.cube = cube(type, format, order, int(samples), int(lines), int(bands));
          if (random.chance(20)) plan.cube = plan.cube.detached();
          // Tile sides, access, virtual bands and a cut file are drawn for opened labels only; a
          // created cube starts whole and writable.
          if (plan.cube.kind == ModelStep::Kind::OpenLabel) {
            if (format == Cube::Tile) {
              std::int64_t tileSamples = tileSide(random, samples);
              std::int64_t tileLines = tileSide(random, lines);
              // Not more than a few thousand tiles: each is a read of its own.
              const std::int64_t tiles = (samples + tileSamples - 1) / tileSamples *
                                         ((lines + tileLines - 1) / tileLines) * bands;
              // A cube of 129 by 129 pixels in tiles of one pixel would have 16641 tiles. It gets
              // one tile for each band instead.
              if (tiles > 4000) {
                tileSamples = samples;
                tileLines = lines;
              }
              plan.cube = plan.cube.tiles(tileSamples, tileLines);
            }
            plan.cube = plan.cube.opened(random.chance(50) ? "r" : "rw");
            // Virtual bands go with read access only. The steps added later keep to this rule as
            // well, so a plan with access "rw" has no virtual bands.
            if (plan.cube.access == "r" && random.chance(35)) {
              plan.cube = plan.cube.showing(randomBands(random, int(bands)));
            }
          }
          plan.cube = withRandomScaling(plan.cube, random);
          finishPlan(plan);
          // The cut comes after finishPlan because its place is drawn below dataBytes. For the
          // same reason plan.cut is set by hand here: finishPlan has already looked at keptBytes.
          if (plan.cube.kind == ModelStep::Kind::OpenLabel && random.chance(20)) {
            plan.cube = plan.cube.kept(random.below(plan.dataBytes));
            plan.cut = true;
          }
          return plan;
        }

        //! Odd tile sides: one pixel, non-divisors, the side itself, larger than the cube.
        static std::int64_t tileSide(ModelRandom &random, std::int64_t side) {
          const std::int64_t sides[] = {1, 2, 3, 5, 7, 8, 13, 16, 17, 31, 32, 64, 100, 128, 129};
          if (random.chance(30)) {
            // Gives a side from one less than the cube's to twice the cube's. The lower bound of 1
            // matters for a cube of side 1, where the sum can be 0.
            return std::max<std::int64_t>(1, side + random.between(-1, side));
          }
          return random.pick(sides);
        }

        //! Chunks above 256 KiB, filled a part at a time and read ahead when the cube is only read.
        static Plan largeChunkCube(ModelRandom &random) {
          Plan plan;
          const PixelType types[] = {UnsignedByte, SignedWord, Real, Double};
          const PixelType type = random.pick(types);
          const std::int64_t samples = random.between(300, 1100);
          // Dividing by the element size keeps the bytes of a band much the same for each type,
          // about twice the drawn number times the samples. A draw of 401 gives 200 lines of Real
          // or 802 of UnsignedByte; the division comes first, so the count is even.
          const std::int64_t lines = random.between(250, 600) / SizeOf(type) * 2;
          const ByteOrder order = random.chance(50) ? Lsb : Msb;
          if (random.chance(70)) {
            plan.cube = CubeModelSteps::create(type, Cube::Bsq, order, int(samples), int(lines),
                                               int(random.between(1, 2)));
          }
          else {
            plan.cube = CubeModelSteps::openLabel(type, Cube::Bsq, order, int(samples), int(lines),
                                                  1).opened(random.chance(50) ? "r" : "rw");
          }
          plan.cube = withRandomScaling(plan.cube, random);
          finishPlan(plan);
          return plan;
        }

        // The kind is the slot from scenario, 0 to 6, and 6 is the one that reaches the default
        // case. A new kind needs both a case here and a larger rareKinds.
        static Plan rareCube(int kind, ModelRandom &random) {
          using namespace CubeModelSteps;
          Plan plan;
          switch (kind) {
            case 0:
              // A line of more than 4 MiB of stored bytes across 2049 tile columns.
              plan.cube = create(Real, Cube::Tile, Lsb, 1049088, 2, 1);
              plan.mode = random.chance(50) ? "Optimized" : "Always";
              break;
            case 1:
              // One band of more than 1 GiB, in tiles of 1 MiB, over a sparse file.
              plan.cube = openLabel(Real, Cube::Tile, Msb, 32768, 8200, 1).tiles(512, 512);
              // 32768 by 8200 pixels of four bytes are 1074790400 bytes, just over 2^30, in 64
              // columns and 17 rows of tiles.
              plan.mode = random.chance(50) ? "Never" : "Always";
              break;
            case 2:
              // One band of more than 1 GiB, a line per chunk (65537 is prime).
              plan.cube = openLabel(SignedWord, Cube::Bsq, Lsb, 8192, 65537, 1);
              // Each line takes 16384 bytes, so 65537 of them exceed 2^30 by exactly one line.
              plan.mode = "Never";
              break;
            case 3:
              // More than 2^32 chunks of one pixel.
              plan.cube = openLabel(UnsignedByte, Cube::Tile, Lsb, 65536, 65537, 1).tiles(1, 1);
              // 65536 times 65537 is 2^32 + 65536, so a chunk number kept in 32 bits would wrap
              // round.
              plan.mode = "Never";
              break;
            case 4:
              // Tiles too large for memory: refused, or read with I/O errors.
              plan.cube = openLabel(Real, Cube::Tile, Lsb, 64, 48, 1)
                              .tiles(2000000000, 2000000000)
                              .kept(65536);
              plan.hostile = true;
              break;
            case 5:
              // Lines across 17 tile columns of 241 samples, written straight from the queue.
              plan.cube = create(UnsignedByte, Cube::Tile, Msb, 4097, 3, 2);
              plan.mode = "Always";
              break;
            default:
              // A band-sequential chunk of 2 MiB, read ahead once the cube is only read.
              plan.cube = create(Real, Cube::Bsq, Lsb, 1025, 513, 2).scaled(0.5, 2.0);
              break;
          }
          // Kind 0 is not among them: its line is long, but its two lines together are only about
          // 8 MiB and can be read and written whole.
          plan.huge = kind >= 1 && kind <= 3;
          finishPlan(plan);
          return plan;
        }

        //! One more step, or a few for a spell of failing writes.
        static void addStep(Plan &plan, ModelRandom &random, ModelSequence &steps) {
          using namespace CubeModelSteps;
          // One draw from 0 to 99 picks the step: 36 for a write, 26 for a read, 8 for a flush, 7
          // for a reopen, 5 for closing and opening, 3 for dropping the cache, 2 for a cut, 8 for
          // failing writes and 5 for a new mode. The limits below are running sums, so changing
          // one share also changes the next.
          const std::int64_t choice = random.below(100);
          const bool writable = plan.access == "rw" && !plan.hostile;
          if (choice < 36) {
            // A cube that is not writable is now and then sent a write all the same, so the
            // sequences also cover how that is answered.
            if (writable || random.chance(15)) {
              steps.push_back(areaStep(plan, random, ModelStep::Kind::Write));
            }
            else {
              steps.push_back(areaStep(plan, random, ModelStep::Kind::Read));
            }
          }
          else if (choice < 62) {
            steps.push_back(areaStep(plan, random, ModelStep::Kind::Read));
          }
          else if (choice < 70) {
            steps.push_back(flush());
          }
          else if (choice < 77) {
            // A cube with virtual bands stays at "r" here, since a reopen keeps its band list.
            plan.access = plan.cube.virtualBands.empty() && random.chance(50) ? "rw" : "r";
            steps.push_back(reopen(plan.access));
          }
          else if (choice < 82) {
            ModelStep step = closeAndOpen(random.chance(50) ? "rw" : "r");
            if (step.access == "r" && random.chance(30) && !plan.huge) {
              step = step.showing(randomBands(random, plan.cube.bands));
            }
            plan.access = step.access;
            // Opening replaces the band list, and an empty one brings back the cube's own bands.
            // Were the plan left as it was, later reads would be drawn from the old band count.
            plan.cube.virtualBands = step.virtualBands;
            plan.bandsShown =
                step.virtualBands.empty() ? plan.cube.bands : int(step.virtualBands.size());
            steps.push_back(step);
          }
          else if (choice < 85) {
            steps.push_back(dropCache());
          }
          else if (choice < 87) {
            if (!plan.huge && !plan.hostile) {
              steps.push_back(cutDataFile(random.below(plan.dataBytes)));
              plan.cut = true;
            }
          }
          else if (choice < 95) {
            // The spell writes, and may close and open the cube with "rw", so it needs a cube that
            // is writable already. That is also why it can leave plan.access alone.
            if (writable && !plan.huge && !plan.cut) {
              addFailingWrites(plan, random, steps);
            }
          }
          else {
            const char *modes[] = {"Always", "Optimized", "Never"};
            steps.push_back(writeBehind(random.pick(modes)));
          }
        }

        //! Writes fail past a byte of the data for a few steps, which end with a flush.
        static void addFailingWrites(Plan &plan, ModelRandom &random, ModelSequence &steps) {
          using namespace CubeModelSteps;
          const std::int64_t chunkBytes =
              plan.chunkSamples * plan.chunkLines * SizeOf(plan.cube.type);
          std::int64_t byte = random.below(plan.dataBytes);
          // Moves the limit down to the start of a chunk, so that the failure falls between two
          // chunks and not inside one. With chunks of 32768 bytes, 100000 becomes 98304.
          if (random.chance(30)) byte = byte / chunkBytes * chunkBytes;
          steps.push_back(failWritesPast(byte));
          const int count = int(random.between(1, 5));
          for (int i = 0; i < count; i++) {
            const std::int64_t choice = random.below(10);
            if (choice < 5) {
              steps.push_back(areaStep(plan, random, ModelStep::Kind::Write));
            }
            else if (choice < 7) {
              steps.push_back(areaStep(plan, random, ModelStep::Kind::Read));
            }
            else if (choice < 9) {
              steps.push_back(flush());
            }
            else {
              steps.push_back(dropCache());
            }
          }
          // Either way the cube has to deal with its pending writes while they still fail, at
          // closing or at a flush.
          if (random.chance(10)) {
            steps.push_back(closeAndOpen("rw"));
          }
          else {
            steps.push_back(flush());
            // The same kinds of access again, after a failed flush.
            steps.push_back(areaStep(plan, random, random.chance(50) ? ModelStep::Kind::Write
                                                                     : ModelStep::Kind::Read));
          }
          // Ends the spell on both paths. Without it the failures would reach into all later steps
          // of the sequence.
          steps.push_back(allowWrites());
        }

        //! A read or write of one of the shapes the buffer managers and callers use.
        static ModelStep areaStep(Plan &plan, ModelRandom &random, ModelStep::Kind kind) {
          const std::int64_t samples = plan.cube.samples;
          const std::int64_t lines = plan.cube.lines;
          const std::int64_t bands =
              kind == ModelStep::Kind::Read ? plan.bandsShown : plan.cube.bands;
          // Large cubes are touched in small places only.
          const std::int64_t span = plan.huge ? std::min<std::int64_t>(samples, 70000) : samples;
          ModelStep step;
          step.kind = kind;
          const std::int64_t shape = random.below(100);
          if (shape < 22) {
            // Whole lines, a pass of them.
            step.sample = 1;
            step.line = int(random.between(1, lines));
            step.band = int(random.between(1, bands));
            step.areaSamples = int(samples);
            // A full pass is lines times bands, 300 for 100 lines and 3 bands, and is capped at
            // 4096. A huge cube gets 3 lines at most: with tiles of one pixel a single line
            // already crosses 65536 chunks.
            const std::int64_t wholePass =
                std::min<std::int64_t>(lines * bands, plan.huge ? 3 : 4096);
            step.count = int(random.chance(30) ? wholePass : random.between(1, plan.huge ? 2 : 40));
            if (plan.huge && samples > 70000) step.count = 1;
          }
          else if (shape < 34) {
            // Tiles in their places, a row of them.
            step.areaSamples = int(std::min<std::int64_t>(plan.chunkSamples, 4096));
            step.areaLines = int(std::min<std::int64_t>(plan.chunkLines, 4096));
            // Rounding up counts the partly filled last tile. For 130 samples and tiles of 64
            // there are 3 columns; the last starts at sample 129 and its area reaches to 192, past
            // the cube.
            const std::int64_t across = (samples + plan.chunkSamples - 1) / plan.chunkSamples;
            const std::int64_t down = (lines + plan.chunkLines - 1) / plan.chunkLines;
            // Leaves room for the largest area, 4096, so that the position plus the area still
            // fits an int.
            const std::int64_t last = INT_MAX - 4096;
            step.sample = int(std::min(random.below(across) * plan.chunkSamples + 1, last));
            step.line = int(std::min(random.below(down) * plan.chunkLines + 1, last));
            step.band = int(random.between(1, bands));
            step.count = int(random.between(1, 4));
          }
          else if (shape < 48) {
            // A brick anywhere, over the edges too.
            step.areaSamples = int(random.between(1, std::min<std::int64_t>(span + 2, 300)));
            step.areaLines = int(random.between(1, std::min<std::int64_t>(lines + 2, 300)));
            step.areaBands = int(random.between(1, bands));
            // An area of 5 samples may start from -3, where it covers -3 to 1, up to the last
            // sample. At least one sample and one line therefore meet the cube.
            step.sample = int(random.between(2 - step.areaSamples, samples));
            step.line = int(random.between(2 - step.areaLines, lines));
            step.band = int(random.between(1, bands));
            step.count = int(random.between(1, 3));
          }
          else if (shape < 56) {
            // Columns of every line.
            step.sample = int(random.between(1, samples));
            // A huge cube gives up to 2048 lines only, since each line can be a chunk of its own.
            step.areaLines = int(std::min<std::int64_t>(lines, plan.huge ? 2048 : 70000));
            step.band = int(random.between(1, bands));
            step.count = int(random.between(1, 3));
          }
          else if (shape < 70) {
            // Single pixels, at the corners often.
            const auto corner = [&](std::int64_t extent) {
              if (!random.chance(40)) return random.between(1, extent);
              return random.chance(50) ? std::int64_t(1) : extent;
            };
            step.sample = int(corner(samples));
            step.line = int(corner(lines));
            step.band = int(random.between(1, bands));
            step.count = int(random.between(1, 8));
          }
          else if (shape < 80) {
            // A part of the cube, inside it.
            step.areaSamples = int(random.between(1, std::min<std::int64_t>(span, 64)));
            step.areaLines = int(random.between(1, std::min<std::int64_t>(lines, 64)));
            // The last start that fits is samples - areaSamples + 1: 4 samples in a cube of 10
            // start at 7 at the latest and end at 10.
            step.sample = int(random.between(1, samples - step.areaSamples + 1));
            step.line = int(random.between(1, lines - step.areaLines + 1));
            step.band = int(random.between(1, bands));
          }
          else if (shape < 88 && plan.hasLastArea) {
            // Over the last area again, or shifted by a pixel.
            step = plan.lastArea;
            step.kind = kind;
            step.sample += int(random.between(-1, 1));
            step.line += int(random.between(-1, 1));
          }
          else if (shape < 96) {
            // Hanging over an edge of the cube.
            step.areaSamples = int(random.between(2, std::min<std::int64_t>(span + 4, 200)));
            step.areaLines = int(random.between(1, std::min<std::int64_t>(lines + 4, 50)));
            // Picks the near or the far edge. For 4 samples on a cube of 10 the start is -2 to 1
            // or 8 to 10, and a start of 8 covers 8 to 11.
            const auto overEdge = [&](std::int64_t size, std::int64_t extent) {
              if (random.chance(50)) return random.between(2 - size, 1);
              return random.between(std::max<std::int64_t>(1, extent - size + 2), extent);
            };
            step.sample = int(overEdge(step.areaSamples, samples));
            step.line = int(overEdge(step.areaLines, lines));
            // One band past the last is allowed as well.
            step.band = int(random.between(1, bands + 1));
          }
          else {
            // Far outside, where a position and a count overflow 32 bits.
            const int far[][6] = {{1, 1, INT_MAX, 1, 1, 1},          {1, 1, INT_MAX - 1, 2, 1, 2},
                                  {INT_MAX - 1, 1, 1, 2, 1, 1},      {1, INT_MAX - 3, 1, 1, 4, 1},
                                  {-1000, 1, 1, 5, 1, 1},            {1, 1, 0, 3, 2, 2},
                                  {INT_MIN + 1, INT_MIN + 1, 1, 2, 2, 1}};
            const int *chosen = far[random.below(7)];
            step.sample = chosen[0];
            step.line = chosen[1];
            step.band = chosen[2];
            step.areaSamples = chosen[3];
            step.areaLines = chosen[4];
            step.areaBands = chosen[5];
          }
          if (kind == ModelStep::Kind::Write) {
            // A new seed for each write makes stale data show up as wrong values. The 1 added
            // keeps it from being 0, which the shrinker uses as its simplest value.
            step.valueSeed = random.next() % 1000000000 + 1;
            // A repeated area may come from a read with a buffer type, which must not pass into a
            // write.
            step.bufferType = None;
          }
          else if (random.chance(12)) {
            const PixelType types[] = {UnsignedByte, SignedWord, Real, Double};
            step.bufferType = random.pick(types);
          }
          // Stored after the shift, so areas repeated one after another can wander away from the
          // first.
          plan.lastArea = step;
          plan.hasLastArea = true;
          return step;
        }

        std::uint64_t m_seed;
    };

    /**
     * Makes a failing sequence small: drops steps and runs of steps, and
     * makes cubes, areas, counts and values simpler, keeping each change
     * that still fails in the same way, until nothing more can go or the
     * time is up.
     */
    class ModelShrinker {
      public:
        using Runner = std::function<ModelVerdict(const ModelSequence &)>;

        ModelShrinker(Runner runner, double seconds)
            : m_runner(std::move(runner)), m_seconds(seconds) {
        }

        // The verdict must be a failure of these very steps, and its step the index of the failing
        // one. If the time is up at once, the list is returned merely cut after that step.
        ModelSequence shrink(ModelSequence steps, const ModelVerdict &verdict) {
          m_start = std::chrono::steady_clock::now();
          m_kind = verdict.kind;
          // With a failure at index 6 seven steps remain; what came later cannot have caused it.
          steps.resize(size_t(verdict.step) + 1);
          bool changed = true;
          while (changed && timeLeft()) {
            changed = dropSteps(steps);
            // The call stands before the || so that it runs even when steps were dropped. Another
            // round is worthwhile after either change, since a simpler step can make others
            // needless.
            changed = simplifySteps(steps) || changed;
          }
          return steps;
        }

        // The count goes on over several calls of shrink; it is not set back.
        int runs() const {
          return m_runs;
        }

      private:
        // Looked at between runs only, so a long run can go past the limit.
        bool timeLeft() const {
          return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count() <
                 m_seconds;
        }

        //! Whether the candidate fails the same way; if so it is cut after its failing step.
        bool stillFails(ModelSequence &candidate) {
          // Each call is a full run of the sequence, which makes this the costly part of the
          // search.
          m_runs++;
          const ModelVerdict verdict = m_runner(candidate);
          // Comparing the kind keeps the search from sliding to a different failure, such as that
          // of a sequence which has lost its cube.
          if (!verdict.failed || verdict.kind != m_kind) return false;
          candidate.resize(size_t(verdict.step) + 1);
          return true;
        }

        // Tries to leave out runs of steps, first half the list, then ever shorter ones down to
        // single steps: 4, 2 and 1 for nine steps. Large runs first save many calls of the runner.
        bool dropSteps(ModelSequence &steps) {
          bool changed = false;
          for (size_t size = std::max<size_t>(steps.size() / 2, 1); size >= 1 && timeLeft();
               size /= 2) {
            for (size_t start = 0; start + size <= steps.size() && timeLeft();) {
              ModelSequence candidate(steps.begin(), steps.begin() + long(start));
              candidate.insert(candidate.end(), steps.begin() + long(start + size), steps.end());
              // An empty list is not run. It comes up when a single step is left.
              if (!candidate.empty() && stillFails(candidate)) {
                // The start stays where it is, because the next steps have moved up into the gap.
                // It moves on only when the run was needed.
                steps = candidate;
                changed = true;
              }
              else {
                start += size;
              }
            }
            if (size == 1) break;
          }
          return changed;
        }

        bool simplifySteps(ModelSequence &steps) {
          bool changed = false;
          for (size_t i = 0; i < steps.size() && timeLeft(); i++) {
            bool again = true;
            // The index is checked again because a candidate that fails earlier is cut after that
            // step, which can leave fewer than i steps.
            while (again && i < steps.size() && timeLeft()) {
              again = false;
              for (const ModelStep &simpler : simplerForms(steps[i])) {
                ModelSequence candidate = steps;
                candidate[i] = simpler;
                if (stillFails(candidate)) {
                  steps = candidate;
                  changed = again = true;
                  // The remaining forms were made from the old step, so a new list is made from
                  // the simpler one, beginning again with the boldest change.
                  break;
                }
              }
            }
          }
          return changed;
        }

        //! Smaller numbers first, down to the least, then ever closer to the value itself.
        static void smaller(std::vector<ModelStep> &forms, const ModelStep &step,
                            int ModelStep::*field, int least) {
          const int value = step.*field;
          // From 100 down to 1 the cuts are 99, 49, 24, 12, 6, 3 and 1, giving 1, 51, 76, 88, 94,
          // 97 and 99. A value at or below the least gives no form, so a negative position stays
          // as it is. The difference is taken in 64 bits because it may not fit an int.
          for (std::int64_t cut = std::int64_t(value) - least; cut >= 1; cut /= 2) {
            ModelStep form = step;
            form.*field = int(value - cut);
            forms.push_back(form);
          }
        }

        // Lists copies of the step with one thing changed in each. Every form must be simpler in a
        // fixed direction: if two could turn into each other, simplifySteps would swap them until
        // the time ran out.
        static std::vector<ModelStep> simplerForms(const ModelStep &step) {
          using Kind = ModelStep::Kind;
          std::vector<ModelStep> forms;
          const auto with = [&](auto change) {
            ModelStep form = step;
            change(form);
            forms.push_back(form);
          };
          switch (step.kind) {
            case Kind::Create:
            case Kind::OpenLabel:
              smaller(forms, step, &ModelStep::samples, 1);
              smaller(forms, step, &ModelStep::lines, 1);
              smaller(forms, step, &ModelStep::bands, 1);
              if (step.base != 0.0 || step.multiplier != 1.0) {
                with([](ModelStep &s) { s = s.scaled(0.0, 1.0); });
              }
              if (!step.attached) with([](ModelStep &s) { s.attached = true; });
              if (step.order != Lsb) with([](ModelStep &s) { s.order = Lsb; });
              if (step.keptBytes >= 0) with([](ModelStep &s) { s.keptBytes = -1; });
              if (!step.virtualBands.empty()) with([](ModelStep &s) { s.virtualBands.clear(); });
              if (step.access != "rw") with([](ModelStep &s) { s.access = "rw"; });
              if (step.type != Real) with([](ModelStep &s) { s.type = Real; });
              // UnsignedByte may become Real by the line above, but Real has no way back, so the
              // types cannot go round in a circle.
              if (step.type != UnsignedByte && step.type != Real) {
                with([](ModelStep &s) { s.type = UnsignedByte; });
              }
              if (step.kind == Kind::OpenLabel && step.format == Cube::Tile) {
                // Created cubes are left out because their tile sides follow from their size. The
                // sides are 64-bit fields, which smaller cannot take, so 1 and the half are tried
                // here; halving goes on as long as the failure stays.
                for (auto side : {&ModelStep::tileSamples, &ModelStep::tileLines}) {
                  for (std::int64_t value : {std::int64_t(1), step.*side / 2}) {
                    if (value >= 1 && value < step.*side) {
                      with([&](ModelStep &s) { s.*side = value; });
                    }
                  }
                }
              }
              break;
            case Kind::Write:
            case Kind::Read:
              smaller(forms, step, &ModelStep::count, 1);
              smaller(forms, step, &ModelStep::areaSamples, 1);
              smaller(forms, step, &ModelStep::areaLines, 1);
              smaller(forms, step, &ModelStep::areaBands, 1);
              smaller(forms, step, &ModelStep::sample, 1);
              smaller(forms, step, &ModelStep::line, 1);
              smaller(forms, step, &ModelStep::band, 1);
              if (step.valueSeed != 0) with([](ModelStep &s) { s.valueSeed = 0; });
              if (step.bufferType != None) with([](ModelStep &s) { s.bufferType = None; });
              break;
            case Kind::WriteBehind:
              if (step.mode != "Never") with([](ModelStep &s) { s.mode = "Never"; });
              break;
            case Kind::CloseAndOpen:
            case Kind::Reopen:
              if (!step.virtualBands.empty()) with([](ModelStep &s) { s.virtualBands.clear(); });
              if (step.access != "rw") with([](ModelStep &s) { s.access = "rw"; });
              break;
            case Kind::FailWritesPast:
              // Halved once for each form, so repeated rounds bring it down to 0.
              if (step.failingByte > 0) with([](ModelStep &s) { s.failingByte /= 2; });
              break;
            // The other kinds have no simpler form and can only be dropped.
            default:
              break;
          }
          return forms;
        }

        Runner m_runner;
        double m_seconds;
        std::chrono::steady_clock::time_point m_start;
        // The kind of failure being kept, set anew by each shrink.
        std::string m_kind;
        int m_runs = 0;
    };
  }
}

#endif
