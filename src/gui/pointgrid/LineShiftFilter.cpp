/*
 * Applies the base class's number comparison to how far a measure's line has moved from its a
 * priori line. Image and point tests are left to base helpers that decide from measures.
 */
#include "LineShiftFilter.h"

#include "ControlCubeGraphNode.h"
#include "ControlMeasure.h"

namespace Tavi {
  namespace ZeruRir {
    LineShiftFilter::LineShiftFilter(FilterEffectivenessFlag flag, int minimumForSuccess)
        : AbstractNumberFilter(flag, minimumForSuccess) {
    }


    LineShiftFilter::LineShiftFilter(const LineShiftFilter &other) : AbstractNumberFilter(other) {
    }


    bool LineShiftFilter::evaluate(const ControlCubeGraphNode *node) const {
      return evaluateImageFromMeasureFilter(node);
    }


    bool LineShiftFilter::evaluate(const ControlPoint *point) const {
      return evaluatePointFromMeasureFilter(point);
    }


    bool LineShiftFilter::evaluate(const ControlMeasure *measure) const {
      // A line of 102.5 with an a priori line of 100 gives 2.5, and 97.5 gives -2.5; the sign is
      // not removed here.
      return AbstractNumberFilter::evaluate(measure->GetLineShift());
    }


    AbstractFilter *LineShiftFilter::clone() const {
      // The caller owns the new filter.
      return new LineShiftFilter(*this);
    }


    QString LineShiftFilter::getImageDescription() const {
      return describedAsCounted("measure that has a line shift which is ",
                                "measures that have line shifts which are ");
    }


    QString LineShiftFilter::getPointDescription() const {
      return getImageDescription();
    }


    QString LineShiftFilter::getMeasureDescription() const {
      return describedAs("have line shifts which are ");
    }
  }
}
