/*
 * Extracts the sigma of a point's a priori longitude as a length and has AbstractNumberFilter hold
 * it against the typed threshold. An image is walked measure by measure, and the point test of
 * this class is called back for the parent points found.
 */
#include "APrioriLongitudeSigmaFilter.h"

#include "ControlCubeGraphNode.h"
#include "ControlPoint.h"
#include "SurfacePoint.h"

namespace Tavi {
  namespace ZeruRir {
    // A minimum of -1 gives a filter without the spin box for the minimum count.
    APrioriLongitudeSigmaFilter::APrioriLongitudeSigmaFilter(FilterEffectivenessFlag flag,
                                                             int minimumForSuccess)
        : AbstractNumberFilter(flag, minimumForSuccess) {
    }


    APrioriLongitudeSigmaFilter::APrioriLongitudeSigmaFilter(
        const APrioriLongitudeSigmaFilter &other)
        : AbstractNumberFilter(other) {
    }


    bool APrioriLongitudeSigmaFilter::evaluate(const ControlCubeGraphNode *node) const {
      return evaluateImageFromPointFilter(node);
    }


    bool APrioriLongitudeSigmaFilter::evaluate(const ControlPoint *point) const {
      // This must stay the longitude getter: the latitude one has the same form, so it would
      // compile here too and quietly test the wrong sigma.
      return AbstractNumberFilter::evaluate(
          sigmaMeters(point->GetAprioriSurfacePoint(), &SurfacePoint::GetLonSigmaDistance));
    }


    bool APrioriLongitudeSigmaFilter::evaluate(const ControlMeasure *) const {
      return true;
    }


    AbstractFilter *APrioriLongitudeSigmaFilter::clone() const {
      return new APrioriLongitudeSigmaFilter(*this);
    }


    QString APrioriLongitudeSigmaFilter::getImageDescription() const {
      return describedAsCounted(
          "point that has an <i>a priori</i> surface point longitude sigma which is ",
          "points that have <i>a priori</i> surface point longitude sigmas which are ");
    }


    QString APrioriLongitudeSigmaFilter::getPointDescription() const {
      return describedAs("have <i>a priori</i> surface point longitude sigmas which are ");
    }
  }
}
