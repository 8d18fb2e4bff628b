#ifndef APrioriLongitudeSigmaFilter_h
#define APrioriLongitudeSigmaFilter_h

#include "AbstractNumberFilter.h"

namespace Tavi {
  namespace ZeruRir {
    /**
     * Compares the a priori longitude sigma of a point (meters) with the typed threshold; an image
     * passes when enough of its points do.
     */
    class APrioriLongitudeSigmaFilter : public AbstractNumberFilter {
        Q_OBJECT

      public:
        APrioriLongitudeSigmaFilter(FilterEffectivenessFlag flag, int minimumForSuccess = -1);
        APrioriLongitudeSigmaFilter(const APrioriLongitudeSigmaFilter &other);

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
