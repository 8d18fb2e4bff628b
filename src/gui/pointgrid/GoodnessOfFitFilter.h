#ifndef GoodnessOfFitFilter_h
#define GoodnessOfFitFilter_h

#include "AbstractNumberFilter.h"

namespace Tavi {
  namespace ZeruRir {
    /**
     * Compares the goodness of fit a registration logged for a measure (Null without one) with the
     * typed threshold; a point or an image passes when enough of its measures do.
     */
    class GoodnessOfFitFilter : public AbstractNumberFilter {
        Q_OBJECT

      public:
        GoodnessOfFitFilter(FilterEffectivenessFlag flag, int minimumForSuccess = -1);
        GoodnessOfFitFilter(const GoodnessOfFitFilter &other);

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
