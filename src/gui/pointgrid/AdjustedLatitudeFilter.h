#ifndef AdjustedLatitudeFilter_h
#define AdjustedLatitudeFilter_h

#include "AbstractNumberFilter.h"

namespace Tavi {
  namespace ZeruRir {
    /**
     * Compares the adjusted latitude of a point (degrees) with the typed threshold; an image
     * passes when enough of its points do.
     */
    class AdjustedLatitudeFilter : public AbstractNumberFilter {
        Q_OBJECT

      public:
        AdjustedLatitudeFilter(FilterEffectivenessFlag flag, int minimumForSuccess = -1);
        AdjustedLatitudeFilter(const AdjustedLatitudeFilter &other);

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
