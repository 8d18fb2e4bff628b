/*
 * Judges control points by their edit lock. The base class reads the flag and applies the
 * inclusive or exclusive setting, and images are judged by their points.
 */
#include "PointEditLockedFilter.h"

#include "ControlCubeGraphNode.h"
#include "ControlPoint.h"

namespace Tavi {
  namespace ZeruRir {
    PointEditLockedFilter::PointEditLockedFilter(FilterEffectivenessFlag flag,
                                                 int minimumForSuccess)
        : AbstractFilter(flag, minimumForSuccess) {
    }


    PointEditLockedFilter::PointEditLockedFilter(const PointEditLockedFilter &other)
        : AbstractFilter(other) {
    }


    bool PointEditLockedFilter::evaluate(const ControlCubeGraphNode *node) const {
      return evaluateImageFromPointFilter(node);
    }


    bool PointEditLockedFilter::evaluate(const ControlPoint *point) const {
      // The getter goes along as a member pointer, so the flag test itself stays in the base
      // class.
      return AbstractFilter::evaluate(point, &ControlPoint::IsEditLocked);
    }


    bool PointEditLockedFilter::evaluate(const ControlMeasure *) const {
      // The lock tested belongs to the point, so a measure is not rejected here, whatever the
      // filter's setting.
      return true;
    }


    AbstractFilter *PointEditLockedFilter::clone() const {
      return new PointEditLockedFilter(*this);
    }


    QString PointEditLockedFilter::getImageDescription() const {
      return countedDescription("point that is ", "points that are ") + flagWords("edit locked");
    }


    QString PointEditLockedFilter::getPointDescription() const {
      return "are " + flagWords("edit locked");
    }
  }
}
