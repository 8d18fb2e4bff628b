#ifndef APrioriRadiusFilter_h
#define APrioriRadiusFilter_h

#include "AbstractNumberFilter.h"

namespace Tavi {
  namespace ZeruRir {
    /**
     * Compares the a priori local radius of a point (meters) with the typed threshold; an image
     * passes when enough of its points do.
     */
    class APrioriRadiusFilter : public AbstractNumberFilter {
        Q_OBJECT

      public:
        APrioriRadiusFilter(FilterEffectivenessFlag flag, int minimumForSuccess = -1);
        APrioriRadiusFilter(const APrioriRadiusFilter &other);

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
