#ifndef PointTrueupRejectedFilter_h
#define PointTrueupRejectedFilter_h

#include "AbstractFilter.h"

namespace Tavi {
  namespace ZeruRir {
    /**
     * Inclusive keeps the points the bundle adjustment rejected, exclusive the others; an image
     * passes when enough of its points do.
     */
    class PointTrueupRejectedFilter : public AbstractFilter {
        Q_OBJECT

      public:
        PointTrueupRejectedFilter(FilterEffectivenessFlag flag, int minimumForSuccess = -1);
        PointTrueupRejectedFilter(const PointTrueupRejectedFilter &other);

        bool evaluate(const ControlCubeGraphNode *node) const override;
        bool evaluate(const ControlPoint *point) const override;
        bool evaluate(const ControlMeasure *measure) const override;

        AbstractFilter *clone() const override;

        QString getImageDescription() const override;
        QString getPointDescription() const override;
    };
  }
}

#endif
