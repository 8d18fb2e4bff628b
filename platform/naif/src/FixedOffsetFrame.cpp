/*
 * Turns the TKFRAME_ kernel variables of one frame into the ID of a parent frame and a constant
 * rotation to it. FixedOffsetFrame::read settles which variable prefix applies, binds pool, prefix
 * and ID in a Definition, resolves the parent, and then lets the SPEC variable choose how the
 * rotation is built. The values are fetched through Definition, so a missing variable, a wrong
 * type or a wrong count ends in the same kind of ToolkitError, which names the variable. Nothing
 * is kept between calls.
 */
#include "FixedOffsetFrame.h"

#include <cmath>
#include <string>
#include <vector>

#include "FrameCatalog.h"
#include "KernelPool.h"
#include "TextTools.h"
#include "ToolkitError.h"

namespace TaviNaif {

namespace {

struct Unit {
  const char *name;
  double radians;
};

// Each factor multiplies an angle into radians. An hour of angle is 15 degrees, so 2 HOURANGLE
// become 30 degrees, about 0.5236 radians. The error text in fromAngles repeats these names and
// has to follow a change here.
const Unit Units[] = {
  {"RADIANS", 1.0},
  {"DEGREES", M_PI / 180.0},
  {"ARCMINUTES", M_PI / (180.0 * 60.0)},
  {"ARCSECONDS", M_PI / (180.0 * 3600.0)},
  {"HOURANGLE", 15.0 * M_PI / 180.0},
  {"MINUTEANGLE", 15.0 * M_PI / (180.0 * 60.0)},
  {"SECONDANGLE", 15.0 * M_PI / (180.0 * 3600.0)},
};

// Gram-Schmidt on the columns: the first keeps its direction, the second
// its plane, the third completes a right-handed set. A first column of no
// length, or a second along it, gives no direction or plane to keep, and
// dividing by its length would make every element NaN.
Matrix3 orthonormalized(const Matrix3 &m, int id) {
  double columns[3][3];
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      columns[j][i] = m.m[i][j];
    }
  }
  auto normalize = [id](double v[3]) {
    double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // The test is negated so that a NaN length is refused as well: NaN compares false with
    // everything, and a plain length <= 0.0 would let it through.
    if (!(length > 0.0 && std::isfinite(length))) {
      throw ToolkitError("SPICE(NOTAROTATION)", "The matrix of the fixed-offset frame " + std::to_string(id) +
                                                    " is no rotation: its first two columns do not span a plane.");
    }
    for (int i = 0; i < 3; ++i) {
      v[i] /= length;
    }
  };
  normalize(columns[0]);
  // Column 0 must already have length 1 here, since the projection is not divided by its squared
  // length. With columns (2,0,0) and (1,3,0), column 0 becomes (1,0,0), along is 1, and the
  // remainder (0,3,0) is normalised to (0,1,0).
  double along = columns[0][0] * columns[1][0] + columns[0][1] * columns[1][1] + columns[0][2] * columns[1][2];
  for (int i = 0; i < 3; ++i) {
    columns[1][i] -= along * columns[0][i];
  }
  normalize(columns[1]);
  // The cross product overwrites the third column as it was given, so the last three numbers of
  // the kernel matrix have no influence on the result.
  columns[2][0] = columns[0][1] * columns[1][2] - columns[0][2] * columns[1][1];
  columns[2][1] = columns[0][2] * columns[1][0] - columns[0][0] * columns[1][2];
  columns[2][2] = columns[0][0] * columns[1][1] - columns[0][1] * columns[1][0];
  Matrix3 result;
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      result.m[i][j] = columns[j][i];
    }
  }
  return result;
}

// Keeps a reference to the pool, so it must not outlive it; read uses it as a local only.
class Definition {
 public:
  Definition(const KernelPool &pool, const std::string &prefix, int id) : m_pool(pool), m_prefix(prefix), m_id(id) {}

  const KernelPool::Variable *find(const char *item) const { return m_pool.find(m_prefix + item); }

  // Only the first string of the variable counts. It comes back in upper case and without
  // surrounding blanks, which lets callers compare it with upper-case literals.
  std::string text(const char *item) const {
    const KernelPool::Variable *variable = find(item);
    if (variable == nullptr || variable->numeric || variable->size() == 0) {
      missing(item, "a string");
    }
    return TextTools::upper(TextTools::trim(variable->strings[0]));
  }

  // The count must match exactly, so callers can index the result, or pass its data on as a raw
  // array, without a check of their own.
  std::vector<double> numbers(const char *item, size_t count) const {
    const KernelPool::Variable *variable = find(item);
    if (variable == nullptr || !variable->numeric || variable->size() != count) {
      missing(item, std::to_string(count) + " numbers");
    }
    return variable->numbers;
  }

  // Never returns, which is why text and numbers may use the variable pointer right after their
  // check.
  [[noreturn]] void missing(const char *item, const std::string &what) const {
    throw ToolkitError("SPICE(FRAMEDATANOTFOUND)", "The fixed-offset frame " + std::to_string(m_id) + " needs " +
                                                       what + " in " + m_prefix + item + ".");
  }

 private:
  const KernelPool &m_pool;
  std::string m_prefix;
  int m_id;
};

// Multiplies the rotations in the order given, so the first angle's matrix ends up leftmost:
// [angle1]_axis1 [angle2]_axis2 [angle3]_axis3. Without a UNITS variable the angles are taken as
// radians.
Matrix3 fromAngles(const Definition &definition) {
  std::vector<double> angles = definition.numbers("ANGLES", 3);
  std::vector<double> axes = definition.numbers("AXES", 3);
  double scale = 1.0;
  if (definition.find("UNITS") != nullptr) {
    std::string units = definition.text("UNITS");
    bool known = false;
    for (const Unit &unit : Units) {
      if (units == unit.name) {
        scale = unit.radians;
        known = true;
      }
    }
    if (!known) {
      throw ToolkitError("SPICE(UNKNOWNFRAMESPEC)", "The angle units [" + units + "] of a fixed-offset frame are "
                                                    "not one of RADIANS, DEGREES, ARCMINUTES, ARCSECONDS, "
                                                    "HOURANGLE, MINUTEANGLE or SECONDANGLE.");
    }
  }
  Matrix3 result = Matrix3::identity();
  for (size_t k = 0; k < 3; ++k) {
    // Axes are stored as floating-point numbers, so they are rounded before the range check:
    // 2.9999 counts as axis 3, while 0.4 becomes 0 and is refused.
    int axis = static_cast<int>(std::lround(axes[k]));
    if (axis < 1 || axis > 3) {
      throw ToolkitError("SPICE(BADAXISNUMBERS)", "The axes of a fixed-offset frame must be 1, 2 or 3, not " +
                                                      std::to_string(axis) + ".");
    }
    result = result * Matrix3::frameRotation(angles[k] * scale, axis);
  }
  return result;
}

Matrix3 fromQuaternion(const Definition &definition) {
  std::vector<double> q = definition.numbers("Q", 4);
  // Only an exact zero is refused, as it describes no rotation; a quaternion of another length is
  // handed on as it stands.
  if (q[0] == 0.0 && q[1] == 0.0 && q[2] == 0.0 && q[3] == 0.0) {
    throw ToolkitError("SPICE(ZEROQUATERNION)", "The quaternion of a fixed-offset frame is zero.");
  }
  return Matrix3::ofQuaternion(q.data());
}

}

FixedOffsetFrame FixedOffsetFrame::read(const KernelPool &pool, FrameCatalog &frames, int id) {
  if (id == 0) {
    throw ToolkitError("SPICE(ZEROFRAMEID)", "The frame ID 0 names no fixed-offset frame.");
  }
  std::string prefix = "TKFRAME_" + std::to_string(id) + "_";
  const FrameCatalog::Frame *frame = frames.find(id);
  // The RELATIVE variable alone decides between the two prefixes, and the choice then holds for
  // the whole definition, so values under the ID and under the name are never mixed. If the
  // catalogue does not know the ID, the ID prefix stays and appears in the error message.
  if (pool.find(prefix + "RELATIVE") == nullptr && frame != nullptr) {
    prefix = "TKFRAME_" + frame->name + "_";
  }
  Definition definition(pool, prefix, id);
  FixedOffsetFrame result;
  std::string relative = definition.text("RELATIVE");
  result.relative = frames.idOf(relative);
  if (result.relative == 0) {
    throw ToolkitError("SPICE(BADFRAMESPEC)", "The fixed-offset frame " + std::to_string(id) +
                                                  " is relative to the frame [" + relative + "], which is not known.");
  }
  // Catches only a frame that is its own parent. A longer loop, such as A relative to B and B to
  // A, is left to the link limit in FrameSystem::transform.
  if (result.relative == id) {
    throw ToolkitError("SPICE(BADFRAMESPEC2)", "The fixed-offset frame " + std::to_string(id) +
                                                   " is defined relative to itself.");
  }
  std::string spec = definition.text("SPEC");
  if (spec == "MATRIX") {
    std::vector<double> columns = definition.numbers("MATRIX", 9);
    result.toRelative = orthonormalized(Matrix3::fromColumnMajor(columns.data()), id);
  }
  else if (spec == "ANGLES") {
    result.toRelative = fromAngles(definition);
  }
  else if (spec == "QUATERNION") {
    result.toRelative = fromQuaternion(definition);
  }
  else {
    throw ToolkitError("SPICE(UNKNOWNFRAMESPEC)", "The fixed-offset frame " + std::to_string(id) +
                                                      " is given as [" + spec +
                                                      "]; it must be MATRIX, ANGLES or QUATERNION.");
  }
  return result;
}

}
