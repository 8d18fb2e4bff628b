#ifndef PointEditLockedFilter_h
#define PointEditLockedFilter_h

#include "AbstractFilter.h"

namespace Tavi {
  namespace ZeruRir {
    /**
     * Inclusive keeps the edit-locked points, exclusive the others; an image passes when enough of
     * its points do.
     */
    class PointEditLockedFilter : public AbstractFilter {
        Q_OBJECT

      public:
        PointEditLockedFilter(FilterEffectivenessFlag flag, int minimumForSuccess = -1);
        PointEditLockedFilter(const PointEditLockedFilter &other);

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
