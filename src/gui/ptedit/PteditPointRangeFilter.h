#ifndef PteditPointRangeFilter_h
#define PteditPointRangeFilter_h

#include "PteditFilter.h"

class QLineEdit;

namespace Tavi {
  /**
   * Keeps the points whose best ground position lies within a latitude and
   * longitude range, bounds included (a longitude range may cross the 0/360
   * seam). A run that meets a point without a ground position ends with the
   * error and leaves the list as it was.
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
