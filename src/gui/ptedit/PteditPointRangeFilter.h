#ifndef PteditPointRangeFilter_h
#define PteditPointRangeFilter_h

#include "PteditFilter.h"

class QLineEdit;

namespace Tavi {
  /**
   * Keeps the points whose best ground position lies within a latitude and
   * longitude range, bounds included (a longitude range may cross the 0/360
   * seam). A point with no ground position, neither a priori nor adjusted
   * (the free points of a new network), lies in no range and leaves the list.
   */
  class PteditPointRangeFilter : public PteditFilter {
      Q_OBJECT

    public:
      PteditPointRangeFilter(PteditNavTool *navTool, QWidget *parent = nullptr);

    public slots:
      void filter() override;

    private:
      QLineEdit *m_minLatitudeEdit;
      QLineEdit *m_maxLatitudeEdit;
      QLineEdit *m_minLongitudeEdit;
      QLineEdit *m_maxLongitudeEdit;
  };
}

#endif
