#ifndef PointIgnoredFilter_h
#define PointIgnoredFilter_h

#include "AbstractFilter.h"

namespace Tavi {
  namespace ZeruRir {
    /**
     * Inclusive keeps the ignored points, exclusive the others; an image passes when enough of its
     * points do.
     */
    class PointIgnoredFilter : public AbstractFilter {
        Q_OBJECT

      public:
        PointIgnoredFilter(FilterEffectivenessFlag flag, int minimumForSuccess = -1);
        PointIgnoredFilter(const PointIgnoredFilter &other);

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
