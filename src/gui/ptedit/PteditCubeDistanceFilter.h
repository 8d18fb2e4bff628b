#ifndef PteditCubeDistanceFilter_h
#define PteditCubeDistanceFilter_h

#include "PteditFilter.h"

class QLineEdit;
class QRadioButton;

namespace Tavi {
  /**
   * Keeps the cubes in which two network points are measured closer than a
   * whole number of pixels (on the image) or metres (on the ground at the
   * first point's local radius), and not at the same place; the result is
   * in cube-list order. Measures at exactly (0, 0), and in metres positions
   * the image's camera cannot take, are left out.
   */
  class PteditCubeDistanceFilter : public PteditFilter {
      Q_OBJECT

    public:
      PteditCubeDistanceFilter(PteditNavTool *navTool, QWidget *parent = nullptr);

    public slots:
      void filter() override;

    private:
      //! Whether two of the image's points lie closer than the limit.
      bool holdsClosePoints(int image, double limit);

      QLineEdit *m_distanceEdit;
      QRadioButton *m_pixelsButton;
      QRadioButton *m_metersButton;
  };
}

#endif
