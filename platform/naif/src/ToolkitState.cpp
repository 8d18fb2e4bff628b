#include "ToolkitState.h"

#include "LeapSecondModel.h"

namespace TaviNaif {

ToolkitState &ToolkitState::instance() {
  static ToolkitState state;
  return state;
}

ToolkitState::ToolkitState() : m_leapSecondsGeneration(0) {}

ToolkitState::~ToolkitState() = default;

const LeapSecondModel &ToolkitState::leapSeconds() {
  if (!m_leapSeconds || m_leapSecondsGeneration != m_pool.generation()) {
    m_leapSeconds.reset();
    m_leapSeconds = std::make_unique<LeapSecondModel>(m_pool);
    m_leapSecondsGeneration = m_pool.generation();
  }
  return *m_leapSeconds;
}

const BodyNameTable &ToolkitState::bodyNames() {
  m_bodyNames.update(m_pool);
  return m_bodyNames;
}

}

namespace TaviNaif {

FrameCatalog &ToolkitState::frames() {
  m_frames.update(m_pool, bodyNames());
  return m_frames;
}

}
