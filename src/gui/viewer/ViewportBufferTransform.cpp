/*
 * Starts a transform as no movement and, through the -1 sizes, no resize.
 */
#include "ViewportBufferTransform.h"

namespace Tavi {
  ViewportBufferTransform::ViewportBufferTransform()
      : m_translationX(0), m_translationY(0), m_resizeWidth(-1), m_resizeHeight(-1),
        m_resizeFirst(false) {
  }


  ViewportBufferTransform::~ViewportBufferTransform() {
  }
}
