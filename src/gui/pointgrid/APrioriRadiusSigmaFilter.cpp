/*
 * Supplies AbstractNumberFilter with the sigma of a point's a priori local radius, in meters. The
 * same point test decides about images, where each measure whose point passes adds one to the
 * count.
 */
#include "APrioriRadiusSigmaFilter.h"

#include "ControlCubeGraphNode.h"
#include "ControlPoint.h"
#include "SurfacePoint.h"

namespace Tavi {
  namespace ZeruRir {
    APrioriRadiusSigmaFilter::APrioriRadiusSigmaFilter(FilterEffectivenessFlag flag,
                                                       int minimumForSuccess)
        : AbstractNumberFilter(flag, minimumForSuccess) {
    }


    APrioriRadiusSigmaFilter::APrioriRadiusSigmaFilter(const APrioriRadiusSigmaFilter &other)
        : AbstractNumberFilter(other) {
    }


    bool APrioriRadiusSigmaFilter::evaluate(const ControlCubeGraphNode *node) const {
      return evaluateImageFromPointFilter(node);
    }


    // The point is used without a null check; the image test skips measures without a point before
    // it calls this.
    bool APrioriRadiusSigmaFilter::evaluate(const ControlPoint *point) const {
      // The radius sigma converts to meters directly, so it does not go through sigmaMeters as the
      // latitude and longitude sigmas do.
      return AbstractNumberFilter::evaluate(
          point->GetAprioriSurfacePoint().GetLocalRadiusSigma().meters());
    }


    bool APrioriRadiusSigmaFilter::evaluate(const ControlMeasure *) const {
      return true;
    }


    AbstractFilter *APrioriRadiusSigmaFilter::clone() const {
      return new APrioriRadiusSigmaFilter(*this);
    }


    QString APrioriRadiusSigmaFilter::getImageDescription() const {
      return describedAsCounted(
          "point that has an <i>a priori</i> surface point radius sigma which is ",
          "points that have <i>a priori</i> surface point radius sigmas which are ");
    }


    QString APrioriRadiusSigmaFilter::getPointDescription() const {
      return describedAs("have <i>a priori</i> surface point radius sigmas which are ");
    }
  }
}
