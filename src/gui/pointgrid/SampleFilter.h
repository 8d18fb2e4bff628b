#ifndef SampleFilter_h
#define SampleFilter_h

#include "AbstractNumberFilter.h"

namespace Tavi {
  namespace ZeruRir {
    /**
     * Compares the sample of a measure with the typed threshold; a point or an image passes when
     * enough of its measures do.
     */
    class SampleFilter : public AbstractNumberFilter {
        Q_OBJECT

      public:
        SampleFilter(FilterEffectivenessFlag flag, int minimumForSuccess = -1);
        SampleFilter(const SampleFilter &other);

        bool evaluate(const ControlCubeGraphNode *node) const override;
        bool evaluate(const ControlPoint *point) const override;
        bool evaluate(const ControlMeasure *measure) const override;

        AbstractFilter *clone() const override;

        QString getImageDescription() const override;
        QString getPointDescription() const override;
        QString getMeasureDescription() const override;
    };
  }
}

#endif
