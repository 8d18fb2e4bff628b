#include "PointingData.h"

#include "BinaryKernel.h"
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

}
