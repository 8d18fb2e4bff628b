/*
 * Tests a measure's line against the number held by the base class. Images and points are decided
 * through base helpers that work from measures, and one counted phrase describes both.
 */
#include "LineFilter.h"

#include "ControlCubeGraphNode.h"
#include "ControlMeasure.h"

namespace Tavi {
  namespace ZeruRir {
    LineFilter::LineFilter(FilterEffectivenessFlag flag, int minimumForSuccess)
        : AbstractNumberFilter(flag, minimumForSuccess) {
    }


    LineFilter::LineFilter(const LineFilter &other) : AbstractNumberFilter(other) {
    }


    bool LineFilter::evaluate(const ControlCubeGraphNode *node) const {
      return evaluateImageFromMeasureFilter(node);
    }


    bool LineFilter::evaluate(const ControlPoint *point) const {
      return evaluatePointFromMeasureFilter(point);
    }


    bool LineFilter::evaluate(const ControlMeasure *measure) const {
      // The base name is spelled out because the evaluate overloads here hide the one that takes a
      // number.
      return AbstractNumberFilter::evaluate(measure->GetLine());
    }


    AbstractFilter *LineFilter::clone() const {
      return new LineFilter(*this);
    }


    QString LineFilter::getImageDescription() const {
      return describedAsCounted("measure that has a line which is ",
                                "measures that have lines which are ");
    }


    QString LineFilter::getPointDescription() const {
      // An image and a point both count measures, so one wording serves both.
      return getImageDescription();
    }


    QString LineFilter::getMeasureDescription() const {
      return describedAs("have lines which are ");
    }
  }
}
