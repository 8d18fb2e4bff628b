/*
 * Selects by a measure's ignored flag. The measure test passes the flag's getter to the base
 * class, which applies the inclusive or exclusive choice; images and points are decided from
 * measures by base helpers, and the descriptions take their flag wording from flagWords.
 */
#include "MeasureIgnoredFilter.h"

#include "ControlCubeGraphNode.h"
#include "ControlMeasure.h"
#include "ControlPoint.h"

namespace Tavi {
  namespace ZeruRir {
    MeasureIgnoredFilter::MeasureIgnoredFilter(FilterEffectivenessFlag flag, int minimumForSuccess)
        : AbstractFilter(flag, minimumForSuccess) {
    }


    MeasureIgnoredFilter::MeasureIgnoredFilter(const MeasureIgnoredFilter &other)
        : AbstractFilter(other) {
    }


    bool MeasureIgnoredFilter::evaluate(const ControlCubeGraphNode *node) const {
      return evaluateImageFromMeasureFilter(node);
    }


    bool MeasureIgnoredFilter::evaluate(const ControlPoint *point) const {
      return evaluatePointFromMeasureFilter(point);
    }


    bool MeasureIgnoredFilter::evaluate(const ControlMeasure *measure) const {
      // An ignored measure passes when the filter is inclusive and fails when it is exclusive; one
      // that is not ignored does the opposite.
      return AbstractFilter::evaluate(measure, &ControlMeasure::IsIgnored);
    }


    AbstractFilter *MeasureIgnoredFilter::clone() const {
      return new MeasureIgnoredFilter(*this);
    }


    QString MeasureIgnoredFilter::getImageDescription() const {
      return countedDescription("measure that is ", "measures that are ") + flagWords("ignored");
    }


    QString MeasureIgnoredFilter::getPointDescription() const {
      return getImageDescription();
    }


    QString MeasureIgnoredFilter::getMeasureDescription() const {
      return "are " + flagWords("ignored");
    }
  }
}
