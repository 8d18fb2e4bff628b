#ifndef MeasureTrueupRejectedFilter_h
#define MeasureTrueupRejectedFilter_h

#include "AbstractFilter.h"

namespace Tavi {
  namespace ZeruRir {
    /**
     * Inclusive keeps the measures the bundle adjustment rejected, exclusive the others; a point
     * or an image passes when enough of its measures do.
     */
    class MeasureTrueupRejectedFilter : public AbstractFilter {
        Q_OBJECT

      public:
        MeasureTrueupRejectedFilter(FilterEffectivenessFlag flag, int minimumForSuccess = -1);
        MeasureTrueupRejectedFilter(const MeasureTrueupRejectedFilter &other);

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
