#ifndef PointMeasureFilterSelector_h
#define PointMeasureFilterSelector_h

#include "AbstractFilterSelector.h"

namespace Tavi {
  namespace ZeruRir {
    /**
     * The filter row of the points-and-measures tree: point kinds decide about points,
     * measure kinds about measures and, through them, about points.
     */
    class PointMeasureFilterSelector : public AbstractFilterSelector {
        Q_OBJECT

      public:
        PointMeasureFilterSelector();
        PointMeasureFilterSelector(const PointMeasureFilterSelector &other);

        PointMeasureFilterSelector &operator=(const PointMeasureFilterSelector &other);

      protected:
        void createSelector() override;

      protected slots:
        void changeFilter(int index) override;
    };
  }
}

#endif
