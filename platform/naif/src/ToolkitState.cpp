/*
 * Builds what is derived from the kernel pool on first request and serves it again until the
 * pool's generation number moves. The leap-second model carries its own generation; rotations,
 * offsets, clocks and instrument clocks share another and are dropped together. A reference to
 * such a model therefore ends when a later request finds a changed pool. The functions here don't
 * lock the mutex, so locking is left to the caller.
 */
#include "ToolkitState.h"

#include <cmath>

#include "BodyRotationModel.h"
#include "FixedOffsetFrame.h"
#include "LeapSecondModel.h"
#include "SclkModel.h"
#include "ToolkitError.h"

namespace TaviNaif {

ToolkitState &ToolkitState::instance() {
  static ToolkitState state;
  return state;
}

ToolkitState::ToolkitState() : m_leapSecondsGeneration(0), m_modelsGeneration(0) {}

// Defaulted here, where the model types are complete, because the header only forward-declares
// them and unique_ptr must delete them.
ToolkitState::~ToolkitState() = default;

const LeapSecondModel &ToolkitState::leapSeconds() {
  // The null test forces the first build even if the pool's generation equals the initial 0.
  if (!m_leapSeconds || m_leapSecondsGeneration != m_pool.generation()) {
    // The old model goes first and the generation is recorded last, so a constructor that throws
    // leaves null and the next call tries again.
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

void ToolkitState::forgetModelsOfAnEarlierPool() {
  if (m_modelsGeneration != m_pool.generation()) {
    m_bodyRotations.clear();
    m_fixedOffsets.clear();
    m_clocks.clear();
    m_instrumentClocks.clear();
    m_modelsGeneration = m_pool.generation();
  }
}

namespace {

// The model of the key, made when it is first asked for.
template <typename Model, typename Make>
const Model &remembered(std::map<int, std::unique_ptr<Model>> &models, int key, Make make) {
  // If make() throws, the null entry stays in the map and the next request builds again.
  std::unique_ptr<Model> &model = models[key];
  if (!model) {
    model = std::make_unique<Model>(make());
  }
  return *model;
}

}

const BodyRotationModel &ToolkitState::bodyRotation(int body) {
  forgetModelsOfAnEarlierPool();
  return remembered(m_bodyRotations, body, [&] { return BodyRotationModel(m_pool, body); });
}

const FixedOffsetFrame &ToolkitState::fixedOffset(int frame) {
  forgetModelsOfAnEarlierPool();
  return remembered(m_fixedOffsets, frame, [&] { return FixedOffsetFrame::read(m_pool, frames(), frame); });
}

const SclkModel &ToolkitState::clock(int id) {
  forgetModelsOfAnEarlierPool();
  return remembered(m_clocks, id, [&] { return SclkModel(m_pool, id); });
}

// A structure ID spacecraft * 1000 - n belongs to the spacecraft's clock.
int ToolkitState::instrumentClock(int instrument) {
  forgetModelsOfAnEarlierPool();
  auto known = m_instrumentClocks.find(instrument);
  if (known != m_instrumentClocks.end()) {
    return known->second;
  }
  const KernelPool::Variable *assigned = m_pool.find("CK_" + std::to_string(instrument) + "_SCLK");
  int clock = 0;
  if (assigned != nullptr && assigned->numeric && assigned->size() > 0) {
    clock = static_cast<int>(std::lround(assigned->numbers[0]));
  }
  else if (instrument <= -1000) {
    // Division truncates toward zero: -77001 gives -77. IDs above -1000 need the pool variable.
    clock = instrument / 1000;
  }
  else {
    throw ToolkitError("SPICE(KERNELVARNOTFOUND)", "The C-kernel ID " + std::to_string(instrument) +
                                                       " has no clock: CK_" + std::to_string(instrument) +
                                                       "_SCLK is not in the kernel pool.");
  }
  m_instrumentClocks[instrument] = clock;
  return clock;
}

double ToolkitState::clockToEt(int id, double ticks) {
  const SclkModel &model = clock(id);
  // Leap seconds are fetched only for clocks that need them; fetching them leaves the clock map
  // alone, so the model reference stays valid.
  return model.ephemerisTime(ticks, model.needsLeapSeconds() ? &leapSeconds() : nullptr);
}

double ToolkitState::etToClock(int id, double et) {
  const SclkModel &model = clock(id);
  return model.ticks(et, model.needsLeapSeconds() ? &leapSeconds() : nullptr);
}

}
