/*
 * Passes control points by their rejected flag, under the filter's inclusive or exclusive setting,
 * and images by how their points fare. The image overload works through the point overload's
 * verdicts, so both views follow one rule, while measures are not judged at all.
 */
#include "PointTrueupRejectedFilter.h"

#include "ControlCubeGraphNode.h"
#include "ControlPoint.h"

namespace Tavi {
  namespace ZeruRir {
    PointTrueupRejectedFilter::PointTrueupRejectedFilter(FilterEffectivenessFlag flag,
                                                         int minimumForSuccess)
        : AbstractFilter(flag, minimumForSuccess) {
    }


    PointTrueupRejectedFilter::PointTrueupRejectedFilter(const PointTrueupRejectedFilter &other)
        : AbstractFilter(other) {
    }


    bool PointTrueupRejectedFilter::evaluate(const ControlCubeGraphNode *node) const {
      return evaluateImageFromPointFilter(node);
    }


    bool PointTrueupRejectedFilter::evaluate(const ControlPoint *point) const {
      return AbstractFilter::evaluate(point, &ControlPoint::IsRejected);
    }


    bool PointTrueupRejectedFilter::evaluate(const ControlMeasure *) const {
      // True whichever flag is set, so this filter hides no measure by itself, not even one of a
      // rejected point.
      return true;
    }


    AbstractFilter *PointTrueupRejectedFilter::clone() const {
      return new PointTrueupRejectedFilter(*this);
    }


    QString PointTrueupRejectedFilter::getImageDescription() const {
      return countedDescription("point that is ", "points that are ") +
             flagWords("trueup rejected");
    }


    QString PointTrueupRejectedFilter::getPointDescription() const {
      return "are " + flagWords("trueup rejected");
    }
  }
}
