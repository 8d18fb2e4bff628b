#ifndef PointIdFilter_h
#define PointIdFilter_h

#include "AbstractStringFilter.h"

namespace Tavi {
  namespace ZeruRir {
    /**
     * Searches the id of a point for the typed fragment; an image passes when enough of its
     * points do.
     */
    class PointIdFilter : public AbstractStringFilter {
        Q_OBJECT

      public:
        PointIdFilter(FilterEffectivenessFlag flag, int minimumForSuccess = -1);
        PointIdFilter(const PointIdFilter &other);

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
