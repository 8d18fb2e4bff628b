/*
 * Applies the base class's number comparison to a measure's line residual. Only the measure test
 * reads a value; the image and point tests go through base helpers that decide from measures.
 */
#include "LineResidualFilter.h"

#include "ControlCubeGraphNode.h"
#include "ControlMeasure.h"

namespace Tavi {
  namespace ZeruRir {
    LineResidualFilter::LineResidualFilter(FilterEffectivenessFlag flag, int minimumForSuccess)
        : AbstractNumberFilter(flag, minimumForSuccess) {
    }


    LineResidualFilter::LineResidualFilter(const LineResidualFilter &other)
        : AbstractNumberFilter(other) {
    }


    bool LineResidualFilter::evaluate(const ControlCubeGraphNode *node) const {
      return evaluateImageFromMeasureFilter(node);
    }


    bool LineResidualFilter::evaluate(const ControlPoint *point) const {
      return evaluatePointFromMeasureFilter(point);
    }


    bool LineResidualFilter::evaluate(const ControlMeasure *measure) const {
      // The residual goes in as GetLineResidual returns it; no absolute value is taken here.
      return AbstractNumberFilter::evaluate(measure->GetLineResidual());
    }


    AbstractFilter *LineResidualFilter::clone() const {
      return new LineResidualFilter(*this);
    }


    QString LineResidualFilter::getImageDescription() const {
      // The base gets a singular and a plural phrase, each ending in a space so that the
      // comparison can follow.
      return describedAsCounted("measure that has a line residual which is ",
                                "measures that have line residuals which are ");
    }


    QString LineResidualFilter::getPointDescription() const {
      return getImageDescription();
    }


    QString LineResidualFilter::getMeasureDescription() const {
      return describedAs("have line residuals which are ");
    }
  }
}
