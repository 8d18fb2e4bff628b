/*
 * Selects by whether a measure is marked as rejected. The measure test hands the getter to the
 * base class, while the image and point tests use base helpers that decide from measures and share
 * one description.
 */
#include "MeasureTrueupRejectedFilter.h"

#include "ControlCubeGraphNode.h"
#include "ControlMeasure.h"
#include "ControlPoint.h"

namespace Tavi {
  namespace ZeruRir {
    MeasureTrueupRejectedFilter::MeasureTrueupRejectedFilter(FilterEffectivenessFlag flag,
                                                             int minimumForSuccess)
        : AbstractFilter(flag, minimumForSuccess) {
    }


    MeasureTrueupRejectedFilter::MeasureTrueupRejectedFilter(
        const MeasureTrueupRejectedFilter &other)
        : AbstractFilter(other) {
    }


    bool MeasureTrueupRejectedFilter::evaluate(const ControlCubeGraphNode *node) const {
      return evaluateImageFromMeasureFilter(node);
    }


    bool MeasureTrueupRejectedFilter::evaluate(const ControlPoint *point) const {
      return evaluatePointFromMeasureFilter(point);
    }


    bool MeasureTrueupRejectedFilter::evaluate(const ControlMeasure *measure) const {
      // The getter is passed, not called, so the base can weigh its answer against the filter's
      // choice: a rejected measure passes an inclusive filter and fails an exclusive one.
      return AbstractFilter::evaluate(measure, &ControlMeasure::IsRejected);
    }


    AbstractFilter *MeasureTrueupRejectedFilter::clone() const {
      return new MeasureTrueupRejectedFilter(*this);
    }


    QString MeasureTrueupRejectedFilter::getImageDescription() const {
      return countedDescription("measure that is ", "measures that are ") +
             flagWords("trueup rejected");
    }


    QString MeasureTrueupRejectedFilter::getPointDescription() const {
      return getImageDescription();
    }


    QString MeasureTrueupRejectedFilter::getMeasureDescription() const {
      // This text speaks of the measures themselves, so unlike the other two it carries no count.
      return "are " + flagWords("trueup rejected");
    }
  }
}
