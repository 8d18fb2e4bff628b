/*
 * Finds an instrument's pointing with two nested searches, over the loaded C-kernels and over the
 * segments of each, whose callback accepts or declines one segment at a time.
 */
#include "PointingData.h"

#include "BinaryKernel.h"
#include "ToolkitState.h"

namespace TaviNaif {

PointingData::PointingData(ToolkitState &state) : m_state(state) {}

bool PointingData::find(int instrument, double ticks, double tolerance, bool needAngularVelocity,
                        CkSegment::Pointing &pointing, int &baseFrame) {
  return m_state.kernels().searchLastLoadedFirst(LoadedKernel::Type::Ck, [&](BinaryKernel &kernel) {
    return kernel.segments().searchCovering(instrument, ticks, tolerance, [&](int index) {
      const SegmentTable::Entry &segment = kernel.segments().entry(index);
      // The angular velocity flag is tested first, so a segment without the needed rates is never
      // asked for pointing.
      if ((needAngularVelocity && segment.integers[3] != 1) ||
          !kernel.pointingReader(index).pointing(ticks, tolerance, pointing)) {
        return false;
      }
      // Set only on success; otherwise baseFrame keeps the caller's value.
      baseFrame = segment.integers[1];
      return true;
    });
  });
}

}
