#ifndef ImageImageFilterSelector_h
#define ImageImageFilterSelector_h

#include "AbstractFilterSelector.h"

namespace Tavi {
  namespace ZeruRir {
    /**
     * The filter row of the connection tree, which offers no kind of
     * filter: a connection filter passes every image.
     */
    class ImageImageFilterSelector : public AbstractFilterSelector {
        Q_OBJECT

      public:
        ImageImageFilterSelector();
        ImageImageFilterSelector(const ImageImageFilterSelector &other);

        ImageImageFilterSelector &operator=(const ImageImageFilterSelector &other);

      protected slots:
        void changeFilter(int index) override;
    };
  }
}

#endif
