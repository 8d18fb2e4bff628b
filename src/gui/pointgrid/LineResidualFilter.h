#ifndef LineResidualFilter_h
#define LineResidualFilter_h

#include "AbstractNumberFilter.h"

namespace Tavi {
  namespace ZeruRir {
    /**
     * Compares the line residual of a measure with the typed threshold; a point or an image passes
     * when enough of its measures do.
     */
    class LineResidualFilter : public AbstractNumberFilter {
        Q_OBJECT

      public:
        LineResidualFilter(FilterEffectivenessFlag flag, int minimumForSuccess = -1);
        LineResidualFilter(const LineResidualFilter &other);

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
