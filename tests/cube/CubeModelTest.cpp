// Random sequences of operations on cubes, compared after every step with a
// plain model of what the cube must hold (CubeModelRun.h), and the failing
// sequences they found, pasted back as they were printed.
//
//   TAVI_MODEL_SEED=7 TAVI_MODEL_OPERATIONS=1000000 build/tests/cube_CubeModelTest
//
// runs a longer search. Every new kind of failure is reported, the first
// ones shrunk for as long as TAVI_MODEL_SHRINK_SECONDS allows in all (10 by
// default); TAVI_MODEL_STOP=1 stops at the first failure,
// TAVI_MODEL_SEQUENCE=n runs the n-th sequence of the seed alone,
// TAVI_MODEL_APART=0 runs it in this process (for a debugger), and a sequence
// that takes more than TAVI_MODEL_TIMEOUT_SECONDS (30) is taken to hang.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <set>
#include <string>

#include "CubeModelApart.h"
#include "CubeModelConversion.h"
#include "CubeModelRun.h"
#include "CubeModelScenarios.h"
#include "CubeModelSteps.h"

using namespace Tavi;
using namespace Tavi::Testing;
using namespace Tavi::Testing::CubeModelSteps;

namespace {
  std::uint64_t environmentNumber(const char *name, std::uint64_t fallback) {
    const char *text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
  }

  //! Each sequence in a child process of its own, unless TAVI_MODEL_APART is 0.
  ModelVerdict runOnce(const ModelSequence &steps) {
    if (environmentNumber("TAVI_MODEL_APART", 1) != 0) {
      return runApart(steps, int(environmentNumber("TAVI_MODEL_TIMEOUT_SECONDS", 30)));
    }
    ModelRun run;
    return run.run(steps);
  }

  /*
   * Failures of one kind in words can come from different faults: a failure
   * is new when its kind, the step it failed at, the write mode and the cube
   * it ran on are new.
   */
  std::string signatureOf(const ModelSequence &steps, const ModelVerdict &verdict) {
    std::string signature = verdict.kind;
    const ModelStep &failing = steps[size_t(verdict.step)];
    signature += " | step " + std::to_string(int(failing.kind));
    for (const ModelStep &step : steps) {
      if (step.kind == ModelStep::Kind::WriteBehind) signature += " | " + step.mode;
      if (step.makesCube()) {
        signature += " | " + std::to_string(int(step.kind)) + " " + ModelStep::typeName(step.type) +
                     (step.format == Cube::Tile ? " Tile" : " Bsq");
        break;
      }
    }
    return signature;
  }

  double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  std::string verdictText(const ModelVerdict &verdict) {
    return "step " + std::to_string(verdict.step + 1) + ": " + verdict.kind +
           (verdict.detail.empty() ? "" : "\n    " + verdict.detail);
  }

  //! A failing sequence made small, in the form the pasted table takes.
  std::string shrunkReport(const ModelSequence &steps, const ModelVerdict &verdict,
                           double seconds) {
    ModelShrinker shrinker(runOnce, seconds);
    const ModelSequence small = shrinker.shrink(steps, verdict);
    // A failure that depends on timing or on reused memory may not come every time.
    const int tries = 5;
    int failures = 0;
    ModelVerdict smallVerdict;
    for (int i = 0; i < tries; i++) {
      const ModelVerdict again = runOnce(small);
      if (again.failed) {
        failures++;
        smallVerdict = again;
      }
    }
    return "Shrunk in " + std::to_string(shrinker.runs()) + " runs to\n  {\"" + verdict.kind +
           "\",\n   {\n" + pasteable(small) + "   }},\nwhich fails in " + std::to_string(failures) +
           " of " + std::to_string(tries) + " runs" +
           (failures ? ", at " + verdictText(smallVerdict) : "") + "\n";
  }
}

TEST(CubeModel, RandomSequencesMatchTheModel) {
  const std::uint64_t seed = environmentNumber("TAVI_MODEL_SEED", 1);
  const std::uint64_t operations = environmentNumber("TAVI_MODEL_OPERATIONS", 1200);
  const bool stopAtFirst = environmentNumber("TAVI_MODEL_STOP", 0) != 0;
  const auto start = std::chrono::steady_clock::now();
  const double shrinkSeconds = double(environmentNumber("TAVI_MODEL_SHRINK_SECONDS", 10));
  double shrunkFor = 0.0;
  const ModelScenarios scenarios(seed);
  std::set<std::string> kindsFound;
  std::uint64_t done = 0;
  const std::uint64_t first = environmentNumber("TAVI_MODEL_SEQUENCE", 0);
  const bool alone = std::getenv("TAVI_MODEL_SEQUENCE") != nullptr;
  std::uint64_t number = first;
  for (; done < operations && !(alone && done > 0); number++) {
    const ModelSequence steps = scenarios.scenario(number);
    const std::string description =
        "sequence " + std::to_string(number) + " of seed " + std::to_string(seed);
    const ModelVerdict verdict = runOnce(steps);
    done += steps.size();
    if (!verdict.failed) continue;
    if (kindsFound.insert(signatureOf(steps, verdict)).second) {
      const auto shrinkStart = std::chrono::steady_clock::now();
      const std::string shrunk =
          shrunkFor < shrinkSeconds ? shrunkReport(steps, verdict, shrinkSeconds - shrunkFor) : "";
      shrunkFor += secondsSince(shrinkStart);
      ADD_FAILURE() << "The " << description << " (TAVI_MODEL_SEED=" << seed
                    << " TAVI_MODEL_SEQUENCE=" << number << ") fails at " << verdictText(verdict)
                    << "\n" << pasteable(steps) << shrunk;
    }
    if (stopAtFirst) break;
  }
  std::cout << "[ model    ] " << done << " operations in " << number - first
            << " sequences of seed " << seed << " in " << secondsSince(start) - shrunkFor
            << " s, " << kindsFound.size() << " kinds of failure\n";
}

TEST(CubeModel, TheModelConvertsAsTheFormatSays) {
  // The examples the format gives for its conversions; the model must agree
  // with them before it can judge the cube.
  const struct {
    PixelType type;
    double base, multiplier;
    double written;
    StoredCode stored;
    double read;
  } cases[] = {
      {UnsignedByte, 0.0, 1.0, 0.49, 0, Null},
      {UnsignedByte, 0.0, 1.0, 1.5, 2, 2.0},
      {UnsignedByte, 0.0, 1.0, 254.5, 255, Hrs},
      {UnsignedByte, 0.0, 1.0, Lis, 0, Null},
      {UnsignedByte, 0.0, 1.0, His, 255, Hrs},
      {UnsignedByte, 0.3, 0.1, 0.6000000000000001, 3, 0.6000000000000001},
      {SignedWord, 0.0, 1.0, 32767.5, 0x8004, Hrs},
      {SignedWord, 0.0, 1.0, -32752.5, 0x8001, Lrs},
      {SignedWord, 0.0, 1.0, -32752.0, 0x8010, -32752.0},
      {SignedWord, 0.0, 1.0, 32767.0, 0x7FFF, 32767.0},
      {SignedWord, 0.0, 1.0, -2.5, 0xFFFD, -3.0},
      {SignedWord, 0.0, 1.0, Lis, 0x8002, Lis},
      {SignedWord, 0.0, 1.0, std::numeric_limits<double>::quiet_NaN(), 0x8001, Lrs},
      {Real, 0.0, 1.0, 3.5e38, std::uint32_t(IHIGH_REPR_SAT4), Hrs},
      {Real, 0.0, 1.0, std::numeric_limits<double>::quiet_NaN(), std::uint32_t(ILOW_REPR_SAT4),
       Lrs},
      {Real, 0.0, 1.0, Null, std::uint32_t(INULL4), Null},
      {Real, 10.0, 2.0, 30.0, 0x41200000, 10.0},
  };
  for (const auto &c : cases) {
    const ModelConversion conversion(c.type, c.base, c.multiplier);
    EXPECT_EQ(conversion.storedCodeOf(c.written), c.stored) << c.written;
    EXPECT_EQ(ModelConversion::doubleBits(conversion.valueOf(c.stored)),
              ModelConversion::doubleBits(c.read))
        << c.written;
  }
  // A stored SignedWord of -32760 is one of the reserved codes.
  EXPECT_EQ(ModelConversion::doubleBits(ModelConversion(SignedWord, 0.0, 1.0).valueOf(0x8008)),
            ModelConversion::doubleBits(Lrs));
}

namespace {
  struct PastedSequence {
    const char *name;
    ModelSequence steps;
  };

  /*
   * Sequences the random search printed, shrunk, and a few written by hand
   * for the rare shapes. Each one failed on the engine it was found on.
   */
  const PastedSequence pastedSequences[] = {
      // Scaled single bytes: the vector kernels rounded a product and a sum
      // as one, the single pixel on its own (3 x 0.1 + 0.3).
      {"a scaled byte cube reads the same whole as pixel by pixel",
       {
           writeBehind("Never"),
           create(UnsignedByte, Cube::Tile, Lsb, 16, 1, 1).scaled(0.3, 0.1),
           write(1, 1, 1, 3, 1, 1),
       }},
      // 2049 tile columns: the write queue's pieces of a line overlapped.
      {"a line of more than 4 MiB written behind reads back",
       {
           create(Real, Cube::Tile, Lsb, 1049088, 1, 1),
           write(1, 1, 1, 1049088, 1, 1),
       }},
      // The flush frees the first three tiles of the line, fails on the
      // fourth, and the next whole line walks the freed ones.
      {"a whole line after a flush that failed half-way",
       {
           writeBehind("Never"),
           openLabel(Real, Cube::Tile, Lsb, 4, 1, 1).tiles(1, 8),
           flush(),
           failWritesPast(100),
           write(1, 1, 1, 4, 1, 1),
           flush(),
       }},
      // 65536 x 65537 tiles of one pixel: chunk 2^32 is not chunk 0.
      {"the last line of more than 2^32 one-pixel tiles is a line of its own",
       {
           writeBehind("Never"),
           openLabel(UnsignedByte, Cube::Tile, Lsb, 65536, 65537, 1).tiles(1, 1),
           write(1, 65537, 1, 1, 1, 1).values(7u),
           read(1, 1, 1, 1, 1, 1),
       }},
      {"a pixel far into more than 2^32 one-pixel tiles is read from its own place",
       {
           writeBehind("Never"),
           openLabel(UnsignedByte, Cube::Tile, Lsb, 65536, 65537, 1).tiles(1, 1),
           read(33388, 60378, 1, 1, 1, 1),
       }},
      // Tiles of 2e9 x 2e9 pixels: their byte count overflowed and passed the
      // size check (the sanitizer build sees it; over a whole data file the
      // plain build read a wrapped byte count of the file and crashed).
      {"tiles too large to hold are refused or fail to read",
       {
           writeBehind("Never"),
           openLabel(Real, Cube::Tile, Lsb, 1, 1, 1).tiles(2000000000, 2000000000).kept(65536),
           read(1, 1, 1, 1, 1, 1),
       }},
      // Positions whose last pixel is the largest int: the ends overflowed
      // (seen by the sanitizer build).
      {"areas that end at the largest position read Null and write nothing",
       {
           writeBehind("Never"),
           create(Real, Cube::Tile, Lsb, 1, 1, 1),
           read(1, 1, 2147483646, 1, 1, 2),
           read(2147483646, 1, 1, 2, 1, 1),
           write(1, 2147483644, 1, 1, 4, 1),
           write(2147483646, 1, 1, 2, 1, 1),
       }},
      // The background writer failed on its first copy and dropped the
      // second, which the cube had taken.
      {"a failing background write loses none of the queued writes",
       {
           writeBehind("Always"),
           create(Real, Cube::Tile, Lsb, 1, 1, 2),
           failWritesPast(0),
           dropCache(),
           write(1, 1, 1, 1, 1, 1).repeat(2),
       }},
  };
}

TEST(CubeModel, PastedSequencesMatchTheModel) {
  for (const PastedSequence &pasted : pastedSequences) {
    const ModelVerdict verdict = runOnce(pasted.steps);
    EXPECT_FALSE(verdict.failed) << pasted.name << " fails at " << verdictText(verdict);
  }
}

