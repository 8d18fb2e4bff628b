/*
 * Hands a control point's a priori latitude, in degrees, to the number test of
 * AbstractNumberFilter, and judges an image by putting the points of its measures through the same
 * test and counting those that pass.
 */
#include "APrioriLatitudeFilter.h"

#include "ControlCubeGraphNode.h"
#include "ControlPoint.h"
#include "SurfacePoint.h"

namespace Tavi {
  namespace ZeruRir {
    APrioriLatitudeFilter::APrioriLatitudeFilter(FilterEffectivenessFlag flag,
                                                 int minimumForSuccess)
        : AbstractNumberFilter(flag, minimumForSuccess) {
    }


    APrioriLatitudeFilter::APrioriLatitudeFilter(const APrioriLatitudeFilter &other)
        : AbstractNumberFilter(other) {
    }


    bool APrioriLatitudeFilter::evaluate(const ControlCubeGraphNode *node) const {
      return evaluateImageFromPointFilter(node);
    }


    bool APrioriLatitudeFilter::evaluate(const ControlPoint *point) const {
      // The base has to be named: the evaluate overloads of this class hide the one that takes a
      // number, so a bare call with a double would not compile.
      return AbstractNumberFilter::evaluate(
          point->GetAprioriSurfacePoint().GetLatitude().degrees());
    }


    bool APrioriLatitudeFilter::evaluate(const ControlMeasure *) const {
      // Measures are outside this criterion, so none is turned away.
      return true;
    }


    AbstractFilter *APrioriLatitudeFilter::clone() const {
      return new APrioriLatitudeFilter(*this);
    }


    QString APrioriLatitudeFilter::getImageDescription() const {
      return describedAsCounted(
          "point that has an <i>a priori</i> surface point latitude which is ",
          "points that have <i>a priori</i> surface point latitudes which are ");
    }


    QString APrioriLatitudeFilter::getPointDescription() const {
      return describedAs("have <i>a priori</i> surface point latitudes which are ");
    }
  }
}
