// Writes the binary kernels of the DafKernelFuzzer and DskFileFuzzer seed
// corpora with the test suite's kernel writers: small SPK, CK and binary PCK
// files of every segment type read, in both byte orders and without a format
// word, one with a summary chain over several records, plate models of a few
// solids in both byte orders, and damaged forms of them.
//   tavi_fuzz_kernel_seeds CORPUS
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "CkSegmentData.h"
#include "DafWriter.h"
#include "DskWriter.h"
#include "SpkSegmentData.h"

using namespace Tavi::Testing;

namespace {
  std::string corpus;

  void orbit(double et, double state[6]) {
    const double rate = 2 * M_PI / 7200.0;
    state[0] = 4000 * std::cos(rate * et);
    state[1] = 4000 * std::sin(rate * et);
    state[2] = 10 * et / 7200;
    state[3] = -4000 * rate * std::sin(rate * et);
    state[4] = 4000 * rate * std::cos(rate * et);
    state[5] = 10 / 7200.0;
  }

  void angles(double et, double state[6]) {
    state[0] = 0.3 + 1e-5 * et;
    state[1] = 0.7;
    state[2] = 7.088e-5 * et;
    state[3] = state[4] = state[5] = 0;
  }

  void write(const std::string &name, const std::string &bytes) {
    DafWriter::writeImage(corpus + "/DafKernelFuzzer/" + name, bytes);
  }

  void writeModel(const std::string &name, const std::string &bytes) {
    DafWriter::writeImage(corpus + "/DskFileFuzzer/" + name, bytes);
  }

  std::vector<double> epochs(double start, double stop, double step) {
    std::vector<double> result;
    for (double t = start; t <= stop; t += step) {
      result.push_back(t);
    }
    return result;
  }

  DafWriter spk(int type) {
    DafWriter writer("DAF/SPK", 2, 6);
    std::vector<double> data;
    switch (type) {
      case 1: case 21: data = SpkSegmentData::differenceLines(type, 15); break;
      case 2: case 3: data = SpkSegmentData::chebyshev(type, orbit, 0.0, 600.0, 4, 8); break;
      case 8: data = SpkSegmentData::equalSteps(0.0, 60.0, 41, orbit, 5); break;
      case 12: data = SpkSegmentData::equalSteps(0.0, 60.0, 41, orbit, 6); break;
      case 9: data = SpkSegmentData::unequalSteps(epochs(0.0, 2400.0, 55.0), orbit, 5); break;
      case 13: data = SpkSegmentData::unequalSteps(epochs(0.0, 2400.0, 55.0), orbit, 7); break;
    }
    const double stop = (type == 1 || type == 21) ? 200.0 : 2400.0;
    writer.segment({0.0, stop}, {-5, 499, 1, type}, data, "SPK TYPE " + std::to_string(type));
    return writer;
  }

  std::vector<CkSegmentData::Record> pointing(double step, double start, double stop) {
    std::vector<CkSegmentData::Record> records;
    for (double t = start; t <= stop; t += step) {
      const double half = 1e-3 * t;
      records.push_back({1000.0 * t, {std::cos(half), 0.0, 0.0, std::sin(half)}, {0.0, 0.0, 2e-3}});
    }
    return records;
  }

  std::vector<double> discrete(const std::vector<CkSegmentData::Record> &records) {
    std::vector<double> data;
    for (const CkSegmentData::Record &r : records) {
      data.insert(data.end(), r.q, r.q + 4);
      data.insert(data.end(), r.av, r.av + 3);
    }
    std::vector<double> tags;
    for (const CkSegmentData::Record &r : records) {
      tags.push_back(r.tag);
    }
    const std::vector<double> directory = DafWriter::everyHundredth(tags);
    data.insert(data.end(), tags.begin(), tags.end());
    data.insert(data.end(), directory.begin(), directory.end());
    data.push_back(double(records.size()));
    return data;
  }

  DafWriter ck(int type) {
    DafWriter writer("DAF/CK", 2, 6);
    std::vector<double> data;
    if (type == 1) {
      data = discrete(pointing(10.0, 0.0, 100.0));
    }
    else if (type == 2) {
      const CkSegmentData::Interval first = {0.0, 40000.0, {1, 0, 0, 0}, {0, 0, 1e-3}, 0.001};
      const CkSegmentData::Interval second = {40000.0, 80000.0, {0.9, 0, 0, 0.43589}, {0, 0, 1e-3}, 0.001};
      data = CkSegmentData::constantRate({first, second});
    }
    else {
      data = CkSegmentData::interpolated(pointing(10.0, 0.0, 100.0), {0.0, 50000.0}, true);
    }
    writer.segment({0.0, type == 2 ? 80000.0 : 100000.0}, {-9000, 1, type, 1}, data, "CK TYPE " + std::to_string(type));
    return writer;
  }

  DafWriter pck() {
    DafWriter writer("DAF/PCK", 2, 5);
    writer.segment({0.0, 86400.0}, {3000, 17, 2}, SpkSegmentData::chebyshev(2, angles, 0.0, 8640.0, 10, 6))
        .segment({1000.0, 2000.0}, {499, 1, 2}, SpkSegmentData::chebyshev(2, angles, 1000.0, 1000.0, 1, 6));
    return writer;
  }

  //! Forty segments: more than one summary record holds, so the chain has three.
  DafWriter chained() {
    DafWriter writer("DAF/SPK", 2, 6);
    for (int i = 0; i < 40; i++) {
      writer.segment({600.0 * i, 600.0 * (i + 1)}, {-5 - i % 3, i % 3 ? -5 : 499, 1, 2},
                     SpkSegmentData::chebyshev(2, orbit, 600.0 * i, 600.0, 1, 4));
    }
    return writer;
  }

  //! The image with a 32-bit integer of the file record or a summary replaced.
  std::string patched(std::string image, size_t at, int32_t value) {
    DafWriter::putInt(image, at, value, DafWriter::machineIsBigEndian());
    return image;
  }

  //! The image with the integer at a position of its integer records replaced.
  std::string patchedModel(std::string image, size_t integer, int32_t value) {
    DskWriter::putIn(image, DskWriter::integerRecordsAt(image) + 4 * integer, value);
    return image;
  }

  // Plate models: a cube, an octahedron and a sphere of many plates, two
  // segments in one file, the other byte order; damaged: vertex and plate
  // counts past the component, a plate naming a vertex that is not there,
  // a descriptor whose components lie past the file, and a file cut short.
  void plateModels() {
    const PlateSolid sphere = PlateSolid::sphere(10.0, 24, 12);
    writeModel("cube.bds", DskWriter().segment(PlateSolid::cube(2.0)).image());
    writeModel("octahedron-big-endian.bds", DskWriter().bigEndian(true).segment(PlateSolid::octahedron(5.0)).image());
    writeModel("sphere.bds", DskWriter().segment(sphere, 499, 10014).image());
    writeModel("two-segments.bds",
               DskWriter().segment(PlateSolid::cube(1.0)).segment(PlateSolid::octahedron(3.0)).image());
    writeModel("empty.bds", DskWriter().image());
    // The integer component follows the file's three list words and the
    // eight of the descriptor: vertex count, plate count, voxel counts, ...
    const std::string cube = DskWriter().segment(PlateSolid::cube(2.0)).image();
    writeModel("vertex-count-huge.bds", patchedModel(cube, 11, 2147483647));
    writeModel("plate-count-negative.bds", patchedModel(cube, 12, -5));
    writeModel("plate-vertex-missing.bds", patchedModel(cube, 11 + 10, 99));
    writeModel("descriptor-past-file.bds", patchedModel(cube, 3 + 2, 2147483000));
    writeModel("truncated.bds", cube.substr(0, cube.size() - 700));
  }
}

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS\n", argv[0]);
    return 2;
  }
  corpus = argv[1];
  for (int type : {1, 2, 3, 8, 9, 12, 13, 21}) {
    write("spk-type" + std::to_string(type) + ".bsp", spk(type).image());
  }
  write("spk-big-endian.bsp", spk(13).bigEndian(true).image());
  write("spk-without-format-word.bsp", spk(2).withoutFormatWord().image());
  write("spk-comments.bsp", spk(9).comments({"A comment line", "", "Another line"}).image());
  write("spk-chained-summaries.bsp", chained().image());
  for (int type : {1, 2, 3}) {
    write("ck-type" + std::to_string(type) + ".bc", ck(type).image());
  }
  write("ck-type3-big-endian.bc", ck(3).bigEndian(true).image());
  write("pck-type2.bpc", pck().image());

  // Damaged: a segment whose data end is huge, a free address past the
  // file, a summary chain pointing at itself, a file cut inside its data.
  const std::string plain = spk(2).image();
  write("spk-data-end-huge.bsp", patched(plain, 1024 + 24 + 16 + 20, 2147483647));
  write("spk-free-past-end.bsp", patched(plain, 84, 2147483000));
  write("spk-truncated.bsp", plain.substr(0, plain.size() - 100));
  std::string looping = chained().image();
  DafWriter::putDouble(looping, 1024, 2.0, DafWriter::machineIsBigEndian());
  write("spk-looping-chain.bsp", looping);
  plateModels();
  return 0;
}
