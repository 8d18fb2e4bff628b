#ifndef APrioriRadiusSigmaFilter_h
#define APrioriRadiusSigmaFilter_h

#include "AbstractNumberFilter.h"

namespace Tavi {
  namespace ZeruRir {
    /**
     * Compares the a priori local radius sigma of a point (meters) with the typed threshold; an
     * image passes when enough of its points do.
     */
    class APrioriRadiusSigmaFilter : public AbstractNumberFilter {
        Q_OBJECT

      public:
        APrioriRadiusSigmaFilter(FilterEffectivenessFlag flag, int minimumForSuccess = -1);
        APrioriRadiusSigmaFilter(const APrioriRadiusSigmaFilter &other);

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
