/*
 * Tests a point by the local radius of its adjusted surface point, in meters, using the numeric
 * base class for the comparison. Images are judged through their points, and measures are let
 * through untested.
 */
#include "AdjustedRadiusFilter.h"

#include "ControlCubeGraphNode.h"
#include "ControlPoint.h"
#include "SurfacePoint.h"

namespace Tavi {
  namespace ZeruRir {
    AdjustedRadiusFilter::AdjustedRadiusFilter(FilterEffectivenessFlag flag, int minimumForSuccess)
        : AbstractNumberFilter(flag, minimumForSuccess) {
    }


    AdjustedRadiusFilter::AdjustedRadiusFilter(const AdjustedRadiusFilter &other)
        : AbstractNumberFilter(other) {
    }


    bool AdjustedRadiusFilter::evaluate(const ControlCubeGraphNode *node) const {
      return evaluateImageFromPointFilter(node);
    }


    // The unit is fixed by meters(): a radius of 1737.4 km is compared as 1737400, so a threshold
    // typed in kilometers would be far too small.
    bool AdjustedRadiusFilter::evaluate(const ControlPoint *point) const {
      return AbstractNumberFilter::evaluate(
          point->GetAdjustedSurfacePoint().GetLocalRadius().meters());
    }


    // Returning true keeps this point criterion from rejecting any measure.
    bool AdjustedRadiusFilter::evaluate(const ControlMeasure *) const {
      return true;
    }


    AbstractFilter *AdjustedRadiusFilter::clone() const {
      return new AdjustedRadiusFilter(*this);
    }


    QString AdjustedRadiusFilter::getImageDescription() const {
      return describedAsCounted("point that has an adjusted surface point radius which is ",
                                "points that have adjusted surface point radii which are ");
    }


    QString AdjustedRadiusFilter::getPointDescription() const {
      return describedAs("have adjusted surface point radii which are ");
    }
  }
}
