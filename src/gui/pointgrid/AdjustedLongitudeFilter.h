#ifndef AdjustedLongitudeFilter_h
#define AdjustedLongitudeFilter_h

#include "AbstractNumberFilter.h"

namespace Tavi {
  namespace ZeruRir {
    /**
     * Compares the adjusted longitude of a point (degrees, 0 up to 360) with the typed threshold;
     * an image passes when enough of its points do.
     */
    class AdjustedLongitudeFilter : public AbstractNumberFilter {
        Q_OBJECT

      public:
        AdjustedLongitudeFilter(FilterEffectivenessFlag flag, int minimumForSuccess = -1);
        AdjustedLongitudeFilter(const AdjustedLongitudeFilter &other);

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
