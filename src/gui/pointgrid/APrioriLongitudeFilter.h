#ifndef APrioriLongitudeFilter_h
#define APrioriLongitudeFilter_h

#include "AbstractNumberFilter.h"

namespace Tavi {
  namespace ZeruRir {
    /**
     * Compares the a priori longitude of a point (degrees, 0 up to 360) with the typed threshold;
     * an image passes when enough of its points do.
     */
    class APrioriLongitudeFilter : public AbstractNumberFilter {
        Q_OBJECT

      public:
        APrioriLongitudeFilter(FilterEffectivenessFlag flag, int minimumForSuccess = -1);
        APrioriLongitudeFilter(const APrioriLongitudeFilter &other);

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
