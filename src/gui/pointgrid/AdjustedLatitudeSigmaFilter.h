#ifndef AdjustedLatitudeSigmaFilter_h
#define AdjustedLatitudeSigmaFilter_h

#include "AbstractNumberFilter.h"

namespace Tavi {
  namespace ZeruRir {
    /**
     * Compares the adjusted latitude sigma of a point (meters) with the typed threshold; an image
     * passes when enough of its points do.
     */
    class AdjustedLatitudeSigmaFilter : public AbstractNumberFilter {
        Q_OBJECT

      public:
        AdjustedLatitudeSigmaFilter(FilterEffectivenessFlag flag, int minimumForSuccess = -1);
        AdjustedLatitudeSigmaFilter(const AdjustedLatitudeSigmaFilter &other);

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
