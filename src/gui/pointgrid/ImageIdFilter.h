#ifndef ImageIdFilter_h
#define ImageIdFilter_h

#include "AbstractStringFilter.h"

namespace Tavi {
  namespace ZeruRir {
    /**
     * Searches the name the trees show for an image (its file name or serial number, as the
     * network display properties give it) for the typed fragment, for images and measures; a
     * point passes when enough of its measures do.
     */
    class ImageIdFilter : public AbstractStringFilter {
        Q_OBJECT

      public:
        ImageIdFilter(FilterEffectivenessFlag flag, int minimumForSuccess = -1);
        ImageIdFilter(const ImageIdFilter &other);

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
