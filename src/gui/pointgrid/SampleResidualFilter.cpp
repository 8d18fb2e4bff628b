/*
 * Feeds a measure's sample residual into the inherited number comparison, which decides whether
 * the measure passes. The image and point overloads leave the counting of passing measures to base
 * helpers, so the value is fetched in one place only.
 */
#include "SampleResidualFilter.h"

#include "ControlCubeGraphNode.h"
#include "ControlMeasure.h"

namespace Tavi {
  namespace ZeruRir {
    SampleResidualFilter::SampleResidualFilter(FilterEffectivenessFlag flag, int minimumForSuccess)
        : AbstractNumberFilter(flag, minimumForSuccess) {
    }


    SampleResidualFilter::SampleResidualFilter(const SampleResidualFilter &other)
        : AbstractNumberFilter(other) {
    }


    bool SampleResidualFilter::evaluate(const ControlCubeGraphNode *node) const {
      return evaluateImageFromMeasureFilter(node);
    }


    bool SampleResidualFilter::evaluate(const ControlPoint *point) const {
      return evaluatePointFromMeasureFilter(point);
    }


    bool SampleResidualFilter::evaluate(const ControlMeasure *measure) const {
      // Without the class qualifier the numeric overload would not be found, as the overloads
      // declared here hide it.
      return AbstractNumberFilter::evaluate(measure->GetSampleResidual());
    }


    AbstractFilter *SampleResidualFilter::clone() const {
      return new SampleResidualFilter(*this);
    }


    QString SampleResidualFilter::getImageDescription() const {
      // Singular and plural wording; both end in a space so that more text can follow.
      return describedAsCounted("measure that has a sample residual which is ",
                                "measures that have sample residuals which are ");
    }


    QString SampleResidualFilter::getPointDescription() const {
      return getImageDescription();
    }


    QString SampleResidualFilter::getMeasureDescription() const {
      return describedAs("have sample residuals which are ");
    }
  }
}
