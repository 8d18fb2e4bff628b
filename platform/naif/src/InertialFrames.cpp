/*
 * Multiplies a table of fixed turns out into one constant rotation from J2000 per inertial frame,
 * and finds frames by ID or by name. Each row gives a base frame and the turns that lead from it,
 * so a frame's rotation is its own turns times the rotation already worked out for its base. The
 * products are formed once, at the first request, and handed out by reference afterwards. Rows
 * must stay in order of ID without gaps, because the name lookup takes row ID - 1.
 */
#include "InertialFrames.h"

#include <cmath>
#include <vector>

namespace TaviNaif {
namespace InertialFrames {

namespace {

struct Turn {
  double arcseconds;
  int axis;
};

// M(base -> frame) is the product of the turns as written: the leftmost is
// applied last to a vector.
struct Definition {
  int id;
  const char *name;
  // 0 means no base, which only J2000 has.
  int base;
  // GALACTIC's turns are 327, 62.6 and 282.25 degrees about axes 3, 1 and 3, and a vector goes
  // through the 282.25 degrees first.
  std::vector<Turn> turns;
};

const std::vector<Definition> &definitions() {
  static const std::vector<Definition> table = {
    {1, "J2000", 0, {}},
    {2, "B1950", 1, {{1152.84248596724, 3}, {-1002.26108439117, 2}, {1153.04066200330, 3}}},
    {3, "FK4", 2, {{0.525, 3}}},
    {4, "DE-118", 2, {{0.53155, 3}}},
    {5, "DE-96", 2, {{0.4107, 3}}},
    {6, "DE-102", 2, {{0.1359, 3}}},
    {7, "DE-108", 2, {{0.4775, 3}}},
    {8, "DE-111", 2, {{0.5880, 3}}},
    {9, "DE-114", 2, {{0.5529, 3}}},
    {10, "DE-122", 2, {{0.5316, 3}}},
    {11, "DE-125", 2, {{0.5754, 3}}},
    {12, "DE-130", 2, {{0.5247, 3}}},
    {13, "GALACTIC", 3, {{1177200.0, 3}, {225360.0, 1}, {1016100.0, 3}}},
    {14, "DE-200", 1, {}},
    {15, "DE-202", 1, {}},
    {16, "MARSIAU", 1, {{324000.0, 3}, {133610.4, 2}, {-152348.4, 3}}},
    {17, "ECLIPJ2000", 1, {{84381.448, 1}}},
    {18, "ECLIPB1950", 2, {{84404.836, 1}}},
    {19, "DE-140", 1, {{1152.71013777252, 3}, {-1002.25042010533, 2}, {1153.75719544491, 3}}},
    {20, "DE-142", 1, {{1152.72061453864, 3}, {-1002.25052830351, 2}, {1153.74663857521, 3}}},
    {21, "DE-143", 1, {{1153.03919093833, 3}, {-1002.24822382286, 2}, {1153.42900222357, 3}}},
  };
  return table;
}

// The table lists every base before the frames built on it.
std::vector<Matrix3> rotationsFromJ2000() {
  // One slot more than there are frames, so that an ID is its own index; slot 0 stays unused.
  std::vector<Matrix3> rotations(Count + 1, Matrix3::identity());
  const double radiansPerArcsecond = M_PI / (180.0 * 3600.0);
  for (const Definition &definition : definitions()) {
    Matrix3 fromBase = Matrix3::identity();
    for (const Turn &turn : definition.turns) {
      fromBase = fromBase * Matrix3::frameRotation(turn.arcseconds * radiansPerArcsecond, turn.axis);
    }
    Matrix3 baseFromJ2000 = definition.base == 0 ? Matrix3::identity() : rotations[static_cast<size_t>(definition.base)];
    rotations[static_cast<size_t>(definition.id)] = fromBase * baseFromJ2000;
  }
  return rotations;
}

}

bool isInertial(int id) {
  return id >= 1 && id <= Count;
}

std::string name(int id) {
  return isInertial(id) ? definitions()[static_cast<size_t>(id - 1)].name : std::string();
}

int idOf(const std::string &upperName) {
  for (const Definition &definition : definitions()) {
    if (upperName == definition.name) {
      return definition.id;
    }
  }
  return 0;
}

// An ID outside the table gets J2000's identity matrix and no error, so a caller that must tell
// the two apart asks isInertial first.
const Matrix3 &fromJ2000(int id) {
  static const std::vector<Matrix3> rotations = rotationsFromJ2000();
  return rotations[static_cast<size_t>(isInertial(id) ? id : J2000)];
}

}
}
