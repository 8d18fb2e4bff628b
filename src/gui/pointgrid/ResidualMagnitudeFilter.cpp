/*
 * Filters control measures by their residual magnitude, leaving the number test to
 * AbstractNumberFilter; images and points are judged through the inherited measure-based helpers,
 * so only the measure overload reads the value.
 */
#include "ResidualMagnitudeFilter.h"

#include "ControlCubeGraphNode.h"
#include "ControlMeasure.h"

namespace Tavi {
  namespace ZeruRir {
    ResidualMagnitudeFilter::ResidualMagnitudeFilter(FilterEffectivenessFlag flag,
                                                     int minimumForSuccess)
        : AbstractNumberFilter(flag, minimumForSuccess) {
    }


    ResidualMagnitudeFilter::ResidualMagnitudeFilter(const ResidualMagnitudeFilter &other)
        : AbstractNumberFilter(other) {
    }


    bool ResidualMagnitudeFilter::evaluate(const ControlCubeGraphNode *node) const {
      return evaluateImageFromMeasureFilter(node);
    }


    bool ResidualMagnitudeFilter::evaluate(const ControlPoint *point) const {
      return evaluatePointFromMeasureFilter(point);
    }


    // Needs a non-null measure. The base is named explicitly because the evaluate() overloads
    // declared in this class hide the inherited numeric one.
    bool ResidualMagnitudeFilter::evaluate(const ControlMeasure *measure) const {
      return AbstractNumberFilter::evaluate(measure->GetResidualMagnitude());
    }


    // The copy is allocated with new, so the caller must take ownership of it.
    AbstractFilter *ResidualMagnitudeFilter::clone() const {
      return new ResidualMagnitudeFilter(*this);
    }


    QString ResidualMagnitudeFilter::getImageDescription() const {
      return describedAsCounted("measure that has a residual magnitude which is ",
                                "measures that have residual magnitudes which are ");
    }


    // Shares the image wording, so an edit there changes the point text too.
    QString ResidualMagnitudeFilter::getPointDescription() const {
      return getImageDescription();
    }


    QString ResidualMagnitudeFilter::getMeasureDescription() const {
      return describedAs("that have residual magnitudes which are ");
    }
  }
}
