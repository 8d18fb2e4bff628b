#ifndef InertialFrames_h
#define InertialFrames_h

#include <string>

#include "Matrix3.h"

namespace TaviNaif {

// The built-in inertial frames, IDs 1 (J2000) to 21, each defined by fixed
// rotations from its base frame; every rotation between them is a constant.
namespace InertialFrames {

const int J2000 = 1;
const int Count = 21;

bool isInertial(int id);
// The frame's name, such as "ECLIPJ2000"; empty when the ID is not one of them.
std::string name(int id);
// The ID of an upper-case name, or 0.
int idOf(const std::string &upperName);
// M(J2000 -> frame).
const Matrix3 &fromJ2000(int id);

}

}

#endif
