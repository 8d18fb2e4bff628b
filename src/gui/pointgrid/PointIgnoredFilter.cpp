/*
 * Judges control points by their ignored flag, with the comparison left to the base class. Images
 * are judged by their points.
 */
#include "PointIgnoredFilter.h"

#include "ControlCubeGraphNode.h"
#include "ControlPoint.h"

namespace Tavi {
  namespace ZeruRir {
    PointIgnoredFilter::PointIgnoredFilter(FilterEffectivenessFlag flag, int minimumForSuccess)
        : AbstractFilter(flag, minimumForSuccess) {
    }


    PointIgnoredFilter::PointIgnoredFilter(const PointIgnoredFilter &other)
        : AbstractFilter(other) {
    }


    bool PointIgnoredFilter::evaluate(const ControlCubeGraphNode *node) const {
      return evaluateImageFromPointFilter(node);
    }


    bool PointIgnoredFilter::evaluate(const ControlPoint *point) const {
      // IsIgnored is asked of the point itself; the flags of its measures play no part.
      return AbstractFilter::evaluate(point, &ControlPoint::IsIgnored);
    }


    bool PointIgnoredFilter::evaluate(const ControlMeasure *) const {
      // Constant true, so a measure is not dropped here even if it is ignored itself.
      return true;
    }


    AbstractFilter *PointIgnoredFilter::clone() const {
      return new PointIgnoredFilter(*this);
    }


    QString PointIgnoredFilter::getImageDescription() const {
      return countedDescription("point that is ", "points that are ") + flagWords("ignored");
    }


    QString PointIgnoredFilter::getPointDescription() const {
      return "are " + flagWords("ignored");
    }
  }
}
