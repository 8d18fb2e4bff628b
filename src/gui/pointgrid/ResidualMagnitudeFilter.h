#ifndef ResidualMagnitudeFilter_h
#define ResidualMagnitudeFilter_h

#include "AbstractNumberFilter.h"

namespace Tavi {
  namespace ZeruRir {
    /**
     * Compares the residual magnitude of a measure with the typed threshold; a point or an image
     * passes when enough of its measures do.
     */
    class ResidualMagnitudeFilter : public AbstractNumberFilter {
        Q_OBJECT

      public:
        ResidualMagnitudeFilter(FilterEffectivenessFlag flag, int minimumForSuccess = -1);
        ResidualMagnitudeFilter(const ResidualMagnitudeFilter &other);

        bool evaluate(const ControlCubeGraphNode *node) const override;
        bool evaluate(const ControlPoint *point) const override;
        bool evaluate(const ControlMeasure *measure) const override;

        AbstractFilter *clone() const override;

        QString getImageDescription() const override;
        QString getPointDescription() const override;
        QString getMeasureDescription() const override;
    };
  }
}

#endif
