#ifndef MeasureTypeFilter_h
#define MeasureTypeFilter_h

#include "AbstractMultipleChoiceFilter.h"

namespace Tavi {
  namespace ZeruRir {
    /**
     * Keeps the measures of the chosen type, or with "Exclusive" the others; a point or an
     * image passes when enough of its measures do.
     */
    class MeasureTypeFilter : public AbstractMultipleChoiceFilter {
        Q_OBJECT

      public:
        MeasureTypeFilter(FilterEffectivenessFlag flag, int minimumForSuccess = -1);
        MeasureTypeFilter(const MeasureTypeFilter &other);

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
