/*
 * Tests a point by its adjusted longitude in degrees, with the comparison done by the numeric base
 * class. Images are judged through their points, and measures are let through untested.
 */
#include "AdjustedLongitudeFilter.h"

#include "ControlCubeGraphNode.h"
#include "ControlPoint.h"
#include "SurfacePoint.h"

namespace Tavi {
  namespace ZeruRir {
    AdjustedLongitudeFilter::AdjustedLongitudeFilter(FilterEffectivenessFlag flag,
                                                     int minimumForSuccess)
        : AbstractNumberFilter(flag, minimumForSuccess) {
    }


    AdjustedLongitudeFilter::AdjustedLongitudeFilter(const AdjustedLongitudeFilter &other)
        : AbstractNumberFilter(other) {
    }


    bool AdjustedLongitudeFilter::evaluate(const ControlCubeGraphNode *node) const {
      return evaluateImageFromPointFilter(node);
    }


    // The base receives a bare number and is not told that it is an angle, so nothing wraps at the
    // meridian: longitudes of 359 and 1 count as 358 apart, not 2.
    bool AdjustedLongitudeFilter::evaluate(const ControlPoint *point) const {
      return AbstractNumberFilter::evaluate(
          point->GetAdjustedSurfacePoint().GetLongitude().degrees());
    }


    bool AdjustedLongitudeFilter::evaluate(const ControlMeasure *) const {
      return true;
    }


    // Copies through the copy constructor, so the flag and other base settings come along; the new
    // object is given no owner here.
    AbstractFilter *AdjustedLongitudeFilter::clone() const {
      return new AdjustedLongitudeFilter(*this);
    }


    QString AdjustedLongitudeFilter::getImageDescription() const {
      return describedAsCounted("point that has an adjusted surface point longitude which is ",
                                "points that have adjusted surface point longitudes which are ");
    }


    QString AdjustedLongitudeFilter::getPointDescription() const {
      return describedAs("have adjusted surface point longitudes which are ");
    }
  }
}
