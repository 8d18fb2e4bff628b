// A DAS file (a DSK plate model, in either byte order) opened by handle.
// When its segment list has a first segment, that segment's descriptor,
// counts, vertices and plates are read, and rays and surface points are
// asked of it: rays from outside its bounds toward its centre and along
// directions drawn from a generator seeded by the input, and a grid of
// longitudes and latitudes.
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "FuzzEnvironment.h"
#include "NaifDsk.h"

using Tavi::Fuzzing::FuzzEnvironment;

namespace {
  // A model of many plates is read in part: enough to reach every record
  // kind without spending the run on one input.
  const SpiceInt elementsRead = 512;
  const int raysCast = 6;
  const int gridPoints = 8;

  void readElements(SpiceInt handle, const SpiceDLADescr &segment) {
    SpiceInt vertexCount = 0, plateCount = 0;
    dskz02_c(handle, &segment, &vertexCount, &plateCount);
    static std::vector<SpiceDouble> vertices(3 * elementsRead);
    static std::vector<SpiceInt> plates(3 * elementsRead);
    SpiceInt n = 0;
    // The first and the last elements, and one past the last.
    for (SpiceInt start : {SpiceInt(1), vertexCount - elementsRead + 1, vertexCount + 1}) {
      dskv02_c(handle, &segment, std::max<SpiceInt>(start, 1), elementsRead, &n,
               reinterpret_cast<SpiceDouble(*)[3]>(vertices.data()));
      reset_c();
    }
    for (SpiceInt start : {SpiceInt(1), plateCount - elementsRead + 1, plateCount + 1}) {
      dskp02_c(handle, &segment, std::max<SpiceInt>(start, 1), elementsRead, &n,
               reinterpret_cast<SpiceInt(*)[3]>(plates.data()));
      reset_c();
    }
  }

  //! The largest radius the descriptor's third coordinate allows, or 1 when it gives none.
  double boundsRadius(const SpiceDSKDescr &descriptor) {
    const double r = std::max(std::fabs(descriptor.co3min), std::fabs(descriptor.co3max));
    return std::isfinite(r) && r > 0 && r < 1e12 ? r : 1.0;
  }

  void castRays(SpiceInt handle, const SpiceDLADescr &segment, double radius, std::mt19937_64 &random) {
    std::normal_distribution<double> axis(0.0, 1.0);
    for (int i = 0; i < raysCast; i++) {
      SpiceDouble vertex[3], direction[3];
      for (int a = 0; a < 3; a++) {
        vertex[a] = axis(random);
        direction[a] = i % 2 ? axis(random) : 0.0;
      }
      const double length = std::sqrt(vertex[0] * vertex[0] + vertex[1] * vertex[1] + vertex[2] * vertex[2]);
      for (int a = 0; a < 3; a++) {
        vertex[a] *= 2 * radius / (length > 0 ? length : 1.0);
        if (i % 2 == 0) {
          direction[a] = -vertex[a];
        }
      }
      SpiceInt plate = 0;
      SpiceDouble point[3];
      SpiceBoolean found = SPICEFALSE;
      dskx02_c(handle, &segment, vertex, direction, &plate, point, &found);
      reset_c();
    }
  }

  void surfacePoints(SpiceInt handle, const SpiceDLADescr &segment) {
    SpiceDouble grid[gridPoints][2];
    for (int i = 0; i < gridPoints; i++) {
      grid[i][0] = -M_PI + 2 * M_PI * i / gridPoints;
      grid[i][1] = -M_PI / 2 + M_PI * i / (gridPoints - 1);
    }
    SpiceDouble points[gridPoints][3];
    SpiceInt plates[gridPoints];
    llgrid_pl02(handle, &segment, gridPoints, grid, points, plates);
    reset_c();
  }

}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzEnvironment::prepareToolkit();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string file = FuzzEnvironment::writeScratchFile("model.bds", data, size).toStdString();
  SpiceInt handle = 0;
  dasopr_c(file.c_str(), &handle);
  if (failed_c()) {
    reset_c();
    return 0;
  }
  SpiceDLADescr segment;
  SpiceBoolean found = SPICEFALSE;
  dlabfs_c(handle, &segment, &found);
  reset_c();
  if (found) {
    SpiceDSKDescr descriptor{};
    dskgd_c(handle, &segment, &descriptor);
    reset_c();
    readElements(handle, segment);
    std::mt19937_64 random(FuzzEnvironment::hashOf(data, size));
    castRays(handle, segment, boundsRadius(descriptor), random);
    surfacePoints(handle, segment);
  }
  dascls_c(handle);
  reset_c();
  return 0;
}
