#ifndef MeasureIgnoredFilter_h
#define MeasureIgnoredFilter_h

#include "AbstractFilter.h"

namespace Tavi {
  namespace ZeruRir {
    /**
     * Inclusive keeps the ignored measures, exclusive the others; a point or an image passes when
     * enough of its measures do.
     */
    class MeasureIgnoredFilter : public AbstractFilter {
        Q_OBJECT

      public:
        MeasureIgnoredFilter(FilterEffectivenessFlag flag, int minimumForSuccess = -1);
        MeasureIgnoredFilter(const MeasureIgnoredFilter &other);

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
