/*
 * Tests points by the longitude of their a priori surface point, and images by how many of their
 * measures belong to a point that passes. The comparison itself is made in AbstractNumberFilter.
 */
#include "APrioriLongitudeFilter.h"

#include "ControlCubeGraphNode.h"
#include "ControlPoint.h"
#include "SurfacePoint.h"

namespace Tavi {
  namespace ZeruRir {
    APrioriLongitudeFilter::APrioriLongitudeFilter(FilterEffectivenessFlag flag,
                                                   int minimumForSuccess)
        : AbstractNumberFilter(flag, minimumForSuccess) {
    }


    APrioriLongitudeFilter::APrioriLongitudeFilter(const APrioriLongitudeFilter &other)
        : AbstractNumberFilter(other) {
    }


    bool APrioriLongitudeFilter::evaluate(const ControlCubeGraphNode *node) const {
      // While the filter is switched off for images, this returns true before a point is looked
      // at.
      return evaluateImageFromPointFilter(node);
    }


    bool APrioriLongitudeFilter::evaluate(const ControlPoint *point) const {
      // The angle is passed on as a plain number of degrees: 1 and 359 go in as numbers 358 apart,
      // although they lie 2 degrees apart on the globe.
      return AbstractNumberFilter::evaluate(
          point->GetAprioriSurfacePoint().GetLongitude().degrees());
    }


    bool APrioriLongitudeFilter::evaluate(const ControlMeasure *) const {
      return true;
    }


    AbstractFilter *APrioriLongitudeFilter::clone() const {
      return new APrioriLongitudeFilter(*this);
    }


    QString APrioriLongitudeFilter::getImageDescription() const {
      return describedAsCounted(
          "point that has an <i>a priori</i> surface point longitude which is ",
          "points that have <i>a priori</i> surface point longitudes which are ");
    }


    QString APrioriLongitudeFilter::getPointDescription() const {
      return describedAs("have <i>a priori</i> surface point longitudes which are ");
    }
  }
}
