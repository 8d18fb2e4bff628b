/*
 * Tests a point by the uncertainty of its adjusted longitude, taken as a distance in meters.
 * Images are judged through their points, and measures pass whatever the threshold. The numeric
 * base class holds the threshold and makes the comparison.
 */
#include "AdjustedLongitudeSigmaFilter.h"

#include "ControlCubeGraphNode.h"
#include "ControlPoint.h"
#include "SurfacePoint.h"

namespace Tavi {
  namespace ZeruRir {
    AdjustedLongitudeSigmaFilter::AdjustedLongitudeSigmaFilter(FilterEffectivenessFlag flag,
                                                               int minimumForSuccess)
        : AbstractNumberFilter(flag, minimumForSuccess) {
    }


    AdjustedLongitudeSigmaFilter::AdjustedLongitudeSigmaFilter(
        const AdjustedLongitudeSigmaFilter &other)
        : AbstractNumberFilter(other) {
    }


    bool AdjustedLongitudeSigmaFilter::evaluate(const ControlCubeGraphNode *node) const {
      return evaluateImageFromPointFilter(node);
    }


    // Differs from the latitude sigma filter only in the getter handed to sigmaMeters(); swapping
    // the two getters would still compile, so keep it in step with the descriptions below.
    bool AdjustedLongitudeSigmaFilter::evaluate(const ControlPoint *point) const {
      return AbstractNumberFilter::evaluate(
          sigmaMeters(point->GetAdjustedSurfacePoint(), &SurfacePoint::GetLonSigmaDistance));
    }


    bool AdjustedLongitudeSigmaFilter::evaluate(const ControlMeasure *) const {
      return true;
    }


    AbstractFilter *AdjustedLongitudeSigmaFilter::clone() const {
      return new AdjustedLongitudeSigmaFilter(*this);
    }


    QString AdjustedLongitudeSigmaFilter::getImageDescription() const {
      return describedAsCounted(
          "point that has an adjusted surface point longitude sigma which is ",
          "points that have adjusted surface point longitude sigmas which are ");
    }


    // The text stops after "which are " with its trailing space, leaving the sentence open for
    // describedAs() to finish.
    QString AdjustedLongitudeSigmaFilter::getPointDescription() const {
      return describedAs("have adjusted surface point longitude sigmas which are ");
    }
  }
}
