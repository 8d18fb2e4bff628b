/*
 * Turns the sigma of a control point's a priori latitude into one number in meters and lets
 * AbstractNumberFilter test it. The image test reuses the point test through
 * evaluateImageFromPointFilter, and measures pass untested.
 */
#include "APrioriLatitudeSigmaFilter.h"

#include "ControlCubeGraphNode.h"
#include "ControlPoint.h"
#include "SurfacePoint.h"

namespace Tavi {
  namespace ZeruRir {
    APrioriLatitudeSigmaFilter::APrioriLatitudeSigmaFilter(FilterEffectivenessFlag flag,
                                                           int minimumForSuccess)
        : AbstractNumberFilter(flag, minimumForSuccess) {
    }


    APrioriLatitudeSigmaFilter::APrioriLatitudeSigmaFilter(const APrioriLatitudeSigmaFilter &other)
        : AbstractNumberFilter(other) {
    }


    bool APrioriLatitudeSigmaFilter::evaluate(const ControlCubeGraphNode *node) const {
      return evaluateImageFromPointFilter(node);
    }


    bool APrioriLatitudeSigmaFilter::evaluate(const ControlPoint *point) const {
      // The getter goes in as a member function pointer for sigmaMeters to call. It has to be the
      // one that gives a distance, because the threshold is in meters and not in degrees.
      return AbstractNumberFilter::evaluate(
          sigmaMeters(point->GetAprioriSurfacePoint(), &SurfacePoint::GetLatSigmaDistance));
    }


    bool APrioriLatitudeSigmaFilter::evaluate(const ControlMeasure *) const {
      return true;
    }


    AbstractFilter *APrioriLatitudeSigmaFilter::clone() const {
      // The caller receives a new object and has to see to its deletion or give it a parent.
      return new APrioriLatitudeSigmaFilter(*this);
    }


    QString APrioriLatitudeSigmaFilter::getImageDescription() const {
      return describedAsCounted(
          "point that has an <i>a priori</i> surface point latitude sigma which is ",
          "points that have <i>a priori</i> surface point latitude sigmas which are ");
    }


    QString APrioriLatitudeSigmaFilter::getPointDescription() const {
      return describedAs("have <i>a priori</i> surface point latitude sigmas which are ");
    }
  }
}
