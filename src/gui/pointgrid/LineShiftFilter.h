#ifndef LineShiftFilter_h
#define LineShiftFilter_h

#include "AbstractNumberFilter.h"

namespace Tavi {
  namespace ZeruRir {
    /**
     * Compares the line of a measure minus its a priori line with the typed threshold; a point or
     * an image passes when enough of its measures do.
     */
    class LineShiftFilter : public AbstractNumberFilter {
        Q_OBJECT

      public:
        LineShiftFilter(FilterEffectivenessFlag flag, int minimumForSuccess = -1);
        LineShiftFilter(const LineShiftFilter &other);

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
