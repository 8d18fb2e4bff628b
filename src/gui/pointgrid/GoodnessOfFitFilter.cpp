/*
 * Reads the goodness of fit logged for a measure and hands it as a number to the comparison in
 * AbstractNumberFilter. Images and points go through the base class's from-measure helpers instead
 * of being looked up here.
 */
#include "GoodnessOfFitFilter.h"

#include "ControlCubeGraphNode.h"
#include "ControlMeasure.h"
#include "ControlMeasureLogData.h"
#include "SpecialPixel.h"

namespace Tavi {
  namespace ZeruRir {
    namespace {
      double goodnessOfFit(const ControlMeasure *measure) {
        // Asked first, because a measure need not carry this entry. Without it the result is Null,
        // the special pixel value, and that is what the comparison receives.
        if (!measure->HasLogData(ControlMeasureLogData::GoodnessOfFit)) {
          return Null;
        }
        return measure->GetLogData(ControlMeasureLogData::GoodnessOfFit).GetNumericalValue();
      }
    }


    GoodnessOfFitFilter::GoodnessOfFitFilter(FilterEffectivenessFlag flag, int minimumForSuccess)
        : AbstractNumberFilter(flag, minimumForSuccess) {
    }


    GoodnessOfFitFilter::GoodnessOfFitFilter(const GoodnessOfFitFilter &other)
        : AbstractNumberFilter(other) {
    }


    bool GoodnessOfFitFilter::evaluate(const ControlCubeGraphNode *node) const {
      return evaluateImageFromMeasureFilter(node);
    }


    bool GoodnessOfFitFilter::evaluate(const ControlPoint *point) const {
      return evaluatePointFromMeasureFilter(point);
    }


    bool GoodnessOfFitFilter::evaluate(const ControlMeasure *measure) const {
      return AbstractNumberFilter::evaluate(goodnessOfFit(measure));
    }


    // Returns a new object that the caller has to own, with its real type kept behind the base
    // pointer.
    AbstractFilter *GoodnessOfFitFilter::clone() const {
      return new GoodnessOfFitFilter(*this);
    }


    QString GoodnessOfFitFilter::getImageDescription() const {
      // Both the singular and the plural wording are handed over, since the sentence names a
      // number of measures.
      return describedAsCounted("measure that has a goodness of fit which is ",
                                "measures that have goodness of fits which are ");
    }


    QString GoodnessOfFitFilter::getPointDescription() const {
      return getImageDescription();
    }


    QString GoodnessOfFitFilter::getMeasureDescription() const {
      return describedAs("that have goodness of fits which are ");
    }
  }
}
