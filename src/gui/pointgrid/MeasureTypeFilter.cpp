/*
 * Judges measures by comparing their type string with the one picked from four choices. Points and
 * images hold no type of their own, so they are judged by their measures through helpers of the
 * base class.
 */
#include "MeasureTypeFilter.h"

#include "ControlCubeGraphNode.h"
#include "ControlMeasure.h"
#include "ControlPoint.h"

namespace Tavi {
  namespace ZeruRir {
    MeasureTypeFilter::MeasureTypeFilter(FilterEffectivenessFlag flag, int minimumForSuccess)
        : AbstractMultipleChoiceFilter(flag, minimumForSuccess) {
      createWidget({"Candidate", "Manual", "RegisteredPixel", "RegisteredSubPixel"});
    }


    MeasureTypeFilter::MeasureTypeFilter(const MeasureTypeFilter &other)
        : AbstractMultipleChoiceFilter(other) {
    }


    bool MeasureTypeFilter::evaluate(const ControlCubeGraphNode *node) const {
      return evaluateImageFromMeasureFilter(node);
    }


    bool MeasureTypeFilter::evaluate(const ControlPoint *point) const {
      return evaluatePointFromMeasureFilter(point);
    }


    // Comparing the match with inclusive() flips the result for an exclusive filter: with
    // "Candidate" chosen, a "Manual" measure gives false == false when exclusive and is kept, but
    // false == true when inclusive and is dropped.
    bool MeasureTypeFilter::evaluate(const ControlMeasure *measure) const {
      return (measure->GetMeasureTypeString() == getCurrentChoice()) == inclusive();
    }


    AbstractFilter *MeasureTypeFilter::clone() const {
      return new MeasureTypeFilter(*this);
    }


    QString MeasureTypeFilter::getImageDescription() const {
      return countedTypeDescription("measure");
    }


    QString MeasureTypeFilter::getPointDescription() const {
      return getImageDescription();
    }


    QString MeasureTypeFilter::getMeasureDescription() const {
      return typeDescription();
    }
  }
}
