#ifndef APrioriLatitudeFilter_h
#define APrioriLatitudeFilter_h

#include "AbstractNumberFilter.h"

namespace Tavi {
  namespace ZeruRir {
    /**
     * Compares the a priori latitude of a point (degrees) with the typed threshold; an image
     * passes when enough of its points do.
     */
    class APrioriLatitudeFilter : public AbstractNumberFilter {
        Q_OBJECT

      public:
        APrioriLatitudeFilter(FilterEffectivenessFlag flag, int minimumForSuccess = -1);
        APrioriLatitudeFilter(const APrioriLatitudeFilter &other);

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
