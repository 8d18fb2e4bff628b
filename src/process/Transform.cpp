/*
 * Gives the stateless mapping interface its empty constructor and destructor.
 */
#include "Transform.h"

namespace Tavi {
  Transform::Transform() {
  }

  Transform::~Transform() {
  }
}
