#ifndef PointTypeFilter_h
#define PointTypeFilter_h

#include "AbstractMultipleChoiceFilter.h"

namespace Tavi {
  namespace ZeruRir {
    /**
     * Keeps the points of the chosen type ("Fixed", "Constrained" or "Free"), or with
     * "Exclusive" the others; an image passes when enough of its points do.
     */
    class PointTypeFilter : public AbstractMultipleChoiceFilter {
        Q_OBJECT

      public:
        PointTypeFilter(FilterEffectivenessFlag flag, int minimumForSuccess = -1);
        PointTypeFilter(const PointTypeFilter &other);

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
