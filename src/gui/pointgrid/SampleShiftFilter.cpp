/*
 * Filters on the sample shift of a measure, using the comparison and the minimum count held by the
 * base class. Only the measure overload reads a value; the image and point overloads pass their
 * object to base helpers that work from its measures.
 */
#include "SampleShiftFilter.h"

#include "ControlCubeGraphNode.h"
#include "ControlMeasure.h"

namespace Tavi {
  namespace ZeruRir {
    SampleShiftFilter::SampleShiftFilter(FilterEffectivenessFlag flag, int minimumForSuccess)
        : AbstractNumberFilter(flag, minimumForSuccess) {
    }


    SampleShiftFilter::SampleShiftFilter(const SampleShiftFilter &other)
        : AbstractNumberFilter(other) {
    }


    bool SampleShiftFilter::evaluate(const ControlCubeGraphNode *node) const {
      return evaluateImageFromMeasureFilter(node);
    }


    bool SampleShiftFilter::evaluate(const ControlPoint *point) const {
      return evaluatePointFromMeasureFilter(point);
    }


    bool SampleShiftFilter::evaluate(const ControlMeasure *measure) const {
      // Calls the base's numeric overload by its full name, since the overloads of this class hide
      // it from plain lookup.
      return AbstractNumberFilter::evaluate(measure->GetSampleShift());
    }


    AbstractFilter *SampleShiftFilter::clone() const {
      // The copy constructor passes the whole base state on, so the copy starts with the same
      // settings.
      return new SampleShiftFilter(*this);
    }


    QString SampleShiftFilter::getImageDescription() const {
      return describedAsCounted("measure that has a sample shift which is ",
                                "measures that have sample shifts which are ");
    }


    QString SampleShiftFilter::getPointDescription() const {
      return getImageDescription();
    }


    QString SampleShiftFilter::getMeasureDescription() const {
      return describedAs("have sample shifts which are ");
    }
  }
}
