/*
 * Tests a point by the uncertainty of its adjusted latitude, expressed as a distance in meters
 * rather than an angle. Images are judged through their points, and measures pass whatever the
 * threshold. The comparison itself is left to the numeric base class.
 */
#include "AdjustedLatitudeSigmaFilter.h"

#include "ControlCubeGraphNode.h"
#include "ControlPoint.h"
#include "SurfacePoint.h"

namespace Tavi {
  namespace ZeruRir {
    AdjustedLatitudeSigmaFilter::AdjustedLatitudeSigmaFilter(FilterEffectivenessFlag flag,
                                                             int minimumForSuccess)
        : AbstractNumberFilter(flag, minimumForSuccess) {
    }


    AdjustedLatitudeSigmaFilter::AdjustedLatitudeSigmaFilter(
        const AdjustedLatitudeSigmaFilter &other)
        : AbstractNumberFilter(other) {
    }


    bool AdjustedLatitudeSigmaFilter::evaluate(const ControlCubeGraphNode *node) const {
      return evaluateImageFromPointFilter(node);
    }


    // The getter is passed as a member pointer, so the conversion to meters sits in sigmaMeters()
    // and this class only chooses which sigma is read. The threshold must therefore be in meters
    // too.
    bool AdjustedLatitudeSigmaFilter::evaluate(const ControlPoint *point) const {
      return AbstractNumberFilter::evaluate(
          sigmaMeters(point->GetAdjustedSurfacePoint(), &SurfacePoint::GetLatSigmaDistance));
    }


    bool AdjustedLatitudeSigmaFilter::evaluate(const ControlMeasure *) const {
      return true;
    }


    AbstractFilter *AdjustedLatitudeSigmaFilter::clone() const {
      return new AdjustedLatitudeSigmaFilter(*this);
    }


    // Both wordings are passed, for one point and for several, since the count is held by the
    // base.
    QString AdjustedLatitudeSigmaFilter::getImageDescription() const {
      return describedAsCounted(
          "point that has an adjusted surface point latitude sigma which is ",
          "points that have adjusted surface point latitude sigmas which are ");
    }


    QString AdjustedLatitudeSigmaFilter::getPointDescription() const {
      return describedAs("have adjusted surface point latitude sigmas which are ");
    }
  }
}
