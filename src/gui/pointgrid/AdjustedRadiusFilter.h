#ifndef AdjustedRadiusFilter_h
#define AdjustedRadiusFilter_h

#include "AbstractNumberFilter.h"

namespace Tavi {
  namespace ZeruRir {
    /**
     * Compares the adjusted local radius of a point (meters) with the typed threshold; an image
     * passes when enough of its points do.
     */
    class AdjustedRadiusFilter : public AbstractNumberFilter {
        Q_OBJECT

      public:
        AdjustedRadiusFilter(FilterEffectivenessFlag flag, int minimumForSuccess = -1);
        AdjustedRadiusFilter(const AdjustedRadiusFilter &other);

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
