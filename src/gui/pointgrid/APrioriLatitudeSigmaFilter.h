#ifndef APrioriLatitudeSigmaFilter_h
#define APrioriLatitudeSigmaFilter_h

#include "AbstractNumberFilter.h"

namespace Tavi {
  namespace ZeruRir {
    /**
     * Compares the a priori latitude sigma of a point (meters) with the typed threshold; an image
     * passes when enough of its points do.
     */
    class APrioriLatitudeSigmaFilter : public AbstractNumberFilter {
        Q_OBJECT

      public:
        APrioriLatitudeSigmaFilter(FilterEffectivenessFlag flag, int minimumForSuccess = -1);
        APrioriLatitudeSigmaFilter(const APrioriLatitudeSigmaFilter &other);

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
