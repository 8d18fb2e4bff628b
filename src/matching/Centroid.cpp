/*
 * Grows a region by breadth-first flood fill from the input chip's current position, writing 1
 * into a second chip of the same size for each pixel reached and leaving 0 elsewhere. The DN
 * range, inclusive at both ends, decides which pixels join; until it is set it is 0 to 0, so only
 * pixels of exactly 0 qualify.
 */
#include "Centroid.h"

#include <deque>

#include "Chip.h"

namespace Tavi {
  Centroid::Centroid() : m_maxDN(0.0), m_minDN(0.0) {
  }


  Centroid::~Centroid() {
  }


  bool Centroid::setDNRange(double minDN, double maxDN) {
    if (minDN > maxDN) return false;
    m_minDN = minDN;
    m_maxDN = maxDN;
    return true;
  }


  /**
   * A current position outside the input chip has no pixel to grow from:
   * the selection is then empty and the result false, as for a seed out
   * of range.
   */
  bool Centroid::select(Chip *inputChip, Chip *selectionChip) {
    const int samples = inputChip->Samples();
    const int lines = inputChip->Lines();
    if (samples <= 0 || lines <= 0) return false;

    selectionChip->SetSize(samples, lines);
    selectionChip->SetAllValues(0.0);

    auto inRange = [this, inputChip](int s, int l) {
      const double value = inputChip->GetValue(s, l);
      return value >= m_minDN && value <= m_maxDN;
    };

    const double seedSample = inputChip->ChipSample();
    const double seedLine = inputChip->ChipLine();
    // Truncation below picks the pixel, so with 10 samples 10.9 seeds sample 10 and 11.0 is
    // refused. The negated form also refuses NaN.
    if (!(seedSample >= 1.0 && seedSample < samples + 1.0 && seedLine >= 1.0 &&
          seedLine < lines + 1.0)) {
      return false;
    }
    const int s0 = int(seedSample);
    const int l0 = int(seedLine);
    if (!inRange(s0, l0)) return false;

    std::deque<std::pair<int, int>> queue;
    queue.emplace_back(s0, l0);
    while (!queue.empty()) {
      const auto [s, l] = queue.front();
      queue.pop_front();
      // A pixel is marked when popped, not when queued, so two neighbours can both queue it: from
      // (1,1), both (2,1) and (1,2) add (2,2). The second copy is dropped here.
      if (!inRange(s, l) || selectionChip->GetValue(s, l) != 0.0) continue;
      selectionChip->SetValue(s, l, 1.0);
      const int neighbours[4][2] = {{s + 1, l}, {s - 1, l}, {s, l + 1}, {s, l - 1}};
      for (const auto &n : neighbours) {
        if (n[0] < 1 || n[0] > samples || n[1] < 1 || n[1] > lines) continue;
        if (inRange(n[0], n[1]) && selectionChip->GetValue(n[0], n[1]) == 0.0) {
          queue.emplace_back(n[0], n[1]);
        }
      }
    }
    return true;
  }
}
