/*
 * Feeds the local radius of a control point's a priori surface point to the number test of
 * AbstractNumberFilter. An image is judged by counting the points that pass, and a measure is
 * never rejected.
 */
#include "APrioriRadiusFilter.h"

#include "ControlCubeGraphNode.h"
#include "ControlPoint.h"
#include "SurfacePoint.h"

namespace Tavi {
  namespace ZeruRir {
    APrioriRadiusFilter::APrioriRadiusFilter(FilterEffectivenessFlag flag, int minimumForSuccess)
        : AbstractNumberFilter(flag, minimumForSuccess) {
    }


    APrioriRadiusFilter::APrioriRadiusFilter(const APrioriRadiusFilter &other)
        : AbstractNumberFilter(other) {
    }


    bool APrioriRadiusFilter::evaluate(const ControlCubeGraphNode *node) const {
      return evaluateImageFromPointFilter(node);
    }


    bool APrioriRadiusFilter::evaluate(const ControlPoint *point) const {
      // The conversion fixes the unit of the threshold: a radius of 1737.4 km is tested as
      // 1737400, so a threshold meant in kilometers would be off by a factor of 1000.
      return AbstractNumberFilter::evaluate(
          point->GetAprioriSurfacePoint().GetLocalRadius().meters());
    }


    bool APrioriRadiusFilter::evaluate(const ControlMeasure *) const {
      return true;
    }


    AbstractFilter *APrioriRadiusFilter::clone() const {
      return new APrioriRadiusFilter(*this);
    }


    QString APrioriRadiusFilter::getImageDescription() const {
      return describedAsCounted("point that has an <i>a priori</i> surface point radius which is ",
                                "points that have <i>a priori</i> surface point radii which are ");
    }


    QString APrioriRadiusFilter::getPointDescription() const {
      return describedAs("have <i>a priori</i> surface point radii which are ");
    }
  }
}
