#include "PointingData.h"

#include <cmath>

#include "BinaryKernel.h"
#include "ToolkitError.h"
#include "ToolkitState.h"

namespace TaviNaif {

PointingData::PointingData(ToolkitState &state) : m_state(state) {}

bool PointingData::find(int instrument, double ticks, double tolerance, bool needAngularVelocity,
                        CkSegment::Pointing &pointing, int &baseFrame) {
  const std::vector<LoadedKernel> &entries = m_state.kernels().entries();
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    if (entry->type != LoadedKernel::Type::Ck || !entry->binary) {
      continue;
    }
    BinaryKernel &kernel = *entry->binary;
    const std::vector<int> &segments = kernel.segments().segmentsOf(instrument);
    for (auto index = segments.rbegin(); index != segments.rend(); ++index) {
      const SegmentTable::Entry &segment = kernel.segments().entry(*index);
      if (ticks < segment.start - tolerance || ticks > segment.stop + tolerance ||
          (needAngularVelocity && segment.integers[3] != 1)) {
        continue;
      }
      if (kernel.pointingReader(*index).pointing(ticks, tolerance, pointing)) {
        baseFrame = segment.integers[1];
        return true;
      }
    }
  }
  return false;
}

// A structure ID spacecraft * 1000 - n belongs to the spacecraft's clock.
int PointingData::clockOf(int instrument) {
  const KernelPool::Variable *assigned = m_state.pool().find("CK_" + std::to_string(instrument) + "_SCLK");
  if (assigned != nullptr && assigned->numeric && assigned->size() > 0) {
    return static_cast<int>(std::lround(assigned->numbers[0]));
  }
  if (instrument <= -1000) {
    return instrument / 1000;
  }
  throw ToolkitError("SPICE(KERNELVARNOTFOUND)", "The C-kernel ID " + std::to_string(instrument) +
                                                     " has no clock: CK_" + std::to_string(instrument) +
                                                     "_SCLK is not in the kernel pool.");
}

}
