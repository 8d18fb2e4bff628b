#include "CentroidApolloPan.h"

#include <algorithm>
#include <cmath>

#include "Chip.h"
#include "SelectionRandom.h"

namespace Tavi {
  namespace {
    //! The most candidate centres a reduction walks; a finer grid is widened to this.
    const double MostCandidates = 262144.0;
  }


  CentroidApolloPan::CentroidApolloPan(double pixelSize) : m_pixelSize(5.0) {
    if (pixelSize > 0.0) m_pixelSize = pixelSize;
  }


  CentroidApolloPan::~CentroidApolloPan() {
  }


  bool CentroidApolloPan::setPixelSize(double pixelSize) {
    if (!(pixelSize > 0.0)) return false;
    m_pixelSize = pixelSize;
    return true;
  }


  bool CentroidApolloPan::selectAdaptive(Chip *inputChip, Chip *selectionChip) {
    const int samples = inputChip->Samples();
    const int lines = inputChip->Lines();
    if (lines <= 0 || samples <= 0) return false;

    const double minimum = getMinDN();
    const double maximum = getMaxDN();

    // A chip one line high or one sample wide has each border pixel once.
    std::vector<double> border;
    for (int l = 1; l <= lines; l++) {
      if (l == 1 || l == lines) {
        for (int s = 1; s <= samples; s++) border.push_back(inputChip->GetValue(s, l));
      }
      else {
        border.push_back(inputChip->GetValue(1, l));
        if (samples > 1) border.push_back(inputChip->GetValue(samples, l));
      }
    }

    const std::size_t removals = border.size() / 10;
    for (std::size_t i = 0; i < removals; i++) {
      border.erase(std::max_element(border.begin(), border.end()));
    }
    const double threshold = *std::max_element(border.begin(), border.end());
    if (threshold > minimum) setDNRange(threshold, maximum);

    select(inputChip, selectionChip);
    setDNRange(minimum, maximum);
    return true;
  }


  /**
   * The candidate grid follows the pixel size, which callers may set to
   * anything positive: when its finest step would give more than
   * MostCandidates centres over the chip the steps are widened until it
   * does not, and the walk never keeps more than that many. A grid of a
   * single middle has no spread to grow the step over, and keeps its
   * finest step throughout.
   */
  bool CentroidApolloPan::elipticalReduction(Chip *selectionChip, double percent, double play,
                                             int patience) {
    const double radius = 300.0 / m_pixelSize;
    SelectionRandom random;

    const int samples = selectionChip->Samples();
    const int lines = selectionChip->Lines();
    const int sMax = int(std::ceil(samples - radius));
    const int lMax = int(std::ceil(lines - radius));
    const int start = int(std::floor(radius + 1.0));
    const double middleSample = (start + sMax) / 2.0;
    const double middleLine = (start + lMax) / 2.0;

    double step0 = 25.0 / m_pixelSize;
    double minStep = step0 / 5.0;
    const double width = std::max(0, std::max(sMax - start, lMax - start));
    const double finestAllowed = width / (std::sqrt(MostCandidates) - 1.0);
    if (minStep < finestAllowed) {
      minStep = finestAllowed;
      step0 = 5.0 * minStep;
    }
    const double spread = (middleSample - start) * (middleSample - start) +
                          (middleLine - lMax) * (middleLine - lMax);
    const double k = spread > 0.0 ? (step0 - minStep) / spread : 0.0;

    std::vector<std::pair<double, double>> candidates;
    double advance = step0;
    for (double s = start; s < sMax && candidates.size() < MostCandidates;) {
      for (double l = start; l < lMax && candidates.size() < MostCandidates;) {
        candidates.emplace_back(s, l);
        const double step = minStep + k * ((middleSample - s) * (middleSample - s) +
                                           (middleLine - l) * (middleLine - l));
        advance = (l + step > lMax && lMax - l > 0.0001) ? lMax - l : step;
        l += advance;
      }
      const double sampleAdvance = (s + advance > sMax && sMax - s > 0.0001) ? sMax - s : advance;
      s += sampleAdvance;
    }

    std::vector<Point> edge;
    selectionEdge(selectionChip, &edge);
    if (edge.empty()) return false;

    Ellipse best{};
    double bestArea = 0.0;
    int failures = 0;
    while (failures < patience && !candidates.empty()) {
      const std::size_t index = random.below(candidates.size());
      const std::pair<double, double> centre = candidates[index];
      candidates.erase(candidates.begin() + index);

      Ellipse candidate{};
      ellipseFromCenterAxesAngle(&candidate, centre.first, centre.second, radius, radius, 0.0);
      if (!trialSucceeds(&candidate, &edge, selectionChip, percent, play, bestArea)) {
        failures++;
        continue;
      }
      best = candidate;
      bestArea = candidate.area;
      failures = 0;
    }
    if (bestArea == 0.0) return false;

    markOutside(selectionChip, &best, play, 3.0, true);
    return true;
  }
}
