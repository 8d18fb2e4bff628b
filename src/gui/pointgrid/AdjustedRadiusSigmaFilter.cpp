/*
 * Tests a point by the uncertainty of its adjusted local radius, in meters. Images are judged
 * through their points, measures pass whatever the threshold, and the numeric base class makes the
 * comparison.
 */
#include "AdjustedRadiusSigmaFilter.h"

#include "ControlCubeGraphNode.h"
#include "ControlPoint.h"
#include "SurfacePoint.h"

namespace Tavi {
  namespace ZeruRir {
    AdjustedRadiusSigmaFilter::AdjustedRadiusSigmaFilter(FilterEffectivenessFlag flag,
                                                         int minimumForSuccess)
        : AbstractNumberFilter(flag, minimumForSuccess) {
    }


    AdjustedRadiusSigmaFilter::AdjustedRadiusSigmaFilter(const AdjustedRadiusSigmaFilter &other)
        : AbstractNumberFilter(other) {
    }


    bool AdjustedRadiusSigmaFilter::evaluate(const ControlCubeGraphNode *node) const {
      return evaluateImageFromPointFilter(node);
    }


    // The radius sigma is already a length, so it is converted directly with meters(), without the
    // sigmaMeters() helper that the latitude and longitude sigma filters use.
    bool AdjustedRadiusSigmaFilter::evaluate(const ControlPoint *point) const {
      return AbstractNumberFilter::evaluate(
          point->GetAdjustedSurfacePoint().GetLocalRadiusSigma().meters());
    }


    bool AdjustedRadiusSigmaFilter::evaluate(const ControlMeasure *) const {
      return true;
    }


    // Must create this exact class: a copy of another type would evaluate a different quantity
    // under the same settings.
    AbstractFilter *AdjustedRadiusSigmaFilter::clone() const {
      return new AdjustedRadiusSigmaFilter(*this);
    }


    QString AdjustedRadiusSigmaFilter::getImageDescription() const {
      return describedAsCounted("point that has an adjusted surface point radius sigma which is ",
                                "points that have adjusted surface point radius sigmas which are ");
    }


    QString AdjustedRadiusSigmaFilter::getPointDescription() const {
      return describedAs("have adjusted surface point radius sigmas which are ");
    }
  }
}
