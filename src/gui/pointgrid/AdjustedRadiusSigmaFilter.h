#ifndef AdjustedRadiusSigmaFilter_h
#define AdjustedRadiusSigmaFilter_h

#include "AbstractNumberFilter.h"

namespace Tavi {
  namespace ZeruRir {
    /**
     * Compares the adjusted local radius sigma of a point (meters) with the typed threshold; an
     * image passes when enough of its points do.
     */
    class AdjustedRadiusSigmaFilter : public AbstractNumberFilter {
        Q_OBJECT

      public:
        AdjustedRadiusSigmaFilter(FilterEffectivenessFlag flag, int minimumForSuccess = -1);
        AdjustedRadiusSigmaFilter(const AdjustedRadiusSigmaFilter &other);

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
