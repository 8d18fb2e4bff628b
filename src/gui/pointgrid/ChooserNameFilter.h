#ifndef ChooserNameFilter_h
#define ChooserNameFilter_h

#include "AbstractStringFilter.h"

namespace Tavi {
  namespace ZeruRir {
    /**
     * Searches the chooser name of a point (the running program's name where none is
     * stored) for the typed fragment; an image passes when enough of its points do.
     */
    class ChooserNameFilter : public AbstractStringFilter {
        Q_OBJECT

      public:
        ChooserNameFilter(FilterEffectivenessFlag flag, int minimumForSuccess = -1);
        ChooserNameFilter(const ChooserNameFilter &other);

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
