/*
 * Tests a point by its adjusted latitude in degrees, handing the number to the numeric base class
 * for the comparison. An image is judged through its points by the base's helper, which comes back
 * to the point test. Measures pass unconditionally.
 */
#include "AdjustedLatitudeFilter.h"

#include "ControlCubeGraphNode.h"
#include "ControlPoint.h"
#include "SurfacePoint.h"

namespace Tavi {
  namespace ZeruRir {
    AdjustedLatitudeFilter::AdjustedLatitudeFilter(FilterEffectivenessFlag flag,
                                                   int minimumForSuccess)
        : AbstractNumberFilter(flag, minimumForSuccess) {
    }


    AdjustedLatitudeFilter::AdjustedLatitudeFilter(const AdjustedLatitudeFilter &other)
        : AbstractNumberFilter(other) {
    }


    bool AdjustedLatitudeFilter::evaluate(const ControlCubeGraphNode *node) const {
      return evaluateImageFromPointFilter(node);
    }


    // The qualified name is required: the evaluate() overloads declared in this class hide the
    // base's numeric one, so an unqualified call with a double would not compile.
    bool AdjustedLatitudeFilter::evaluate(const ControlPoint *point) const {
      return AbstractNumberFilter::evaluate(
          point->GetAdjustedSurfacePoint().GetLatitude().degrees());
    }


    // A measure carries no adjusted latitude, so it is never rejected here.
    bool AdjustedLatitudeFilter::evaluate(const ControlMeasure *) const {
      return true;
    }


    AbstractFilter *AdjustedLatitudeFilter::clone() const {
      return new AdjustedLatitudeFilter(*this);
    }


    QString AdjustedLatitudeFilter::getImageDescription() const {
      return describedAsCounted("point that has an adjusted surface point latitude which is ",
                                "points that have adjusted surface point latitudes which are ");
    }


    QString AdjustedLatitudeFilter::getPointDescription() const {
      return describedAs("have adjusted surface point latitudes which are ");
    }
  }
}
