#ifndef PteditPointDistanceFilter_h
#define PteditPointDistanceFilter_h

#include "PteditFilter.h"

class QLineEdit;

namespace Tavi {
  class ControlPoint;
  class SurfacePoint;

  /**
   * Keeps the points that lie closer than a distance, in metres on the
   * ground, to some other point of the network (any point, shown or not),
   * in ascending network order. A point's ground position is its best
   * surface point, or else where its reference measure's image sees it.
   */
  class PteditPointDistanceFilter : public PteditFilter {
      Q_OBJECT

    public:
      PteditPointDistanceFilter(PteditNavTool *navTool, QWidget *parent = nullptr);

    public slots:
      void filter() override;

    private:
      //! The point's ground position; false when it has none the network can give.
      bool groundPosition(ControlPoint &point, SurfacePoint &ground);

      QLineEdit *m_distanceEdit;
  };
}

#endif
