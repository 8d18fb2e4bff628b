/*
 * Supplies the measure's sample to the number comparison inherited from AbstractNumberFilter.
 * Images and points have no value of their own here: their overloads hand over to base helpers
 * that judge them by their measures.
 */
#include "SampleFilter.h"

#include "ControlCubeGraphNode.h"
#include "ControlMeasure.h"

namespace Tavi {
  namespace ZeruRir {
    SampleFilter::SampleFilter(FilterEffectivenessFlag flag, int minimumForSuccess)
        : AbstractNumberFilter(flag, minimumForSuccess) {
    }


    SampleFilter::SampleFilter(const SampleFilter &other) : AbstractNumberFilter(other) {
    }


    bool SampleFilter::evaluate(const ControlCubeGraphNode *node) const {
      return evaluateImageFromMeasureFilter(node);
    }


    bool SampleFilter::evaluate(const ControlPoint *point) const {
      return evaluatePointFromMeasureFilter(point);
    }


    // The base name must be spelled out, because the evaluate() overloads declared in this class
    // hide the numeric one.
    bool SampleFilter::evaluate(const ControlMeasure *measure) const {
      return AbstractNumberFilter::evaluate(measure->GetSample());
    }


    AbstractFilter *SampleFilter::clone() const {
      return new SampleFilter(*this);
    }


    QString SampleFilter::getImageDescription() const {
      return describedAsCounted("measure that has a sample which is ",
                                "measures that have samples which are ");
    }


    // Points are judged by counting measures just as images are, so one wording fits both.
    QString SampleFilter::getPointDescription() const {
      return getImageDescription();
    }


    QString SampleFilter::getMeasureDescription() const {
      return describedAs("have samples which are ");
    }
  }
}
