/*
 * Compares a point's type name with the chosen one, and judges an image by its points through the
 * same test.
 */
#include "PointTypeFilter.h"

#include "ControlCubeGraphNode.h"
#include "ControlPoint.h"

namespace Tavi {
  namespace ZeruRir {
    PointTypeFilter::PointTypeFilter(FilterEffectivenessFlag flag, int minimumForSuccess)
        : AbstractMultipleChoiceFilter(flag, minimumForSuccess) {
      // These labels are compared as text with GetPointTypeString(), so a label spelled otherwise
      // would match no point.
      createWidget({"Fixed", "Constrained", "Free"});
    }


    PointTypeFilter::PointTypeFilter(const PointTypeFilter &other)
        : AbstractMultipleChoiceFilter(other) {
    }


    bool PointTypeFilter::evaluate(const ControlCubeGraphNode *node) const {
      return evaluateImageFromPointFilter(node);
    }


    bool PointTypeFilter::evaluate(const ControlPoint *point) const {
      // Comparing the two truths turns the match round for exclusive: with "Free" chosen and
      // exclusive set, a "Fixed" point gives false == false and passes.
      return (point->GetPointTypeString() == getCurrentChoice()) == inclusive();
    }


    bool PointTypeFilter::evaluate(const ControlMeasure *) const {
      return true;
    }


    AbstractFilter *PointTypeFilter::clone() const {
      return new PointTypeFilter(*this);
    }


    QString PointTypeFilter::getImageDescription() const {
      return countedTypeDescription("point");
    }


    QString PointTypeFilter::getPointDescription() const {
      return typeDescription();
    }
  }
}
