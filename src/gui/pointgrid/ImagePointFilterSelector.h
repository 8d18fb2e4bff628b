#ifndef ImagePointFilterSelector_h
#define ImagePointFilterSelector_h

#include "AbstractFilterSelector.h"

namespace Tavi {
  namespace ZeruRir {
    /**
     * The filter row of the images-and-points tree: "Image ID" decides about images, point
     * kinds about points and, through them, images, measure kinds about images through their
     * measures.
     */
    class ImagePointFilterSelector : public AbstractFilterSelector {
        Q_OBJECT

      public:
        ImagePointFilterSelector();
        ImagePointFilterSelector(const ImagePointFilterSelector &other);

        ImagePointFilterSelector &operator=(const ImagePointFilterSelector &other);

      protected:
        void createSelector() override;

      protected slots:
        void changeFilter(int index) override;
    };
  }
}

#endif
