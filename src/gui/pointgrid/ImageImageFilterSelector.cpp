/*
 * Builds a filter row from the base class's selector alone and adds no entries to it.
 */
#include "ImageImageFilterSelector.h"

namespace Tavi {
  namespace ZeruRir {
    ImageImageFilterSelector::ImageImageFilterSelector() {
      createSelector();
    }


    ImageImageFilterSelector::ImageImageFilterSelector(const ImageImageFilterSelector &other) {
      createSelector();
      copyFrom(other);
    }


    ImageImageFilterSelector &ImageImageFilterSelector::operator=(
        const ImageImageFilterSelector &other) {
      AbstractFilterSelector::operator=(other);
      return *this;
    }


    // The index is ignored: with no kinds to choose from, any selection just removes the current
    // filter.
    void ImageImageFilterSelector::changeFilter(int) {
      deleteFilter();
    }
  }
}
