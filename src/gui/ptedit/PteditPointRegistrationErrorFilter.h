#ifndef PteditPointRegistrationErrorFilter_h
#define PteditPointRegistrationErrorFilter_h

#include "PteditBoundsFilter.h"

namespace Tavi {
  /**
   * Keeps the points whose registration error (the largest pixel shift
   * from the a priori position over their unignored measures) lies within
   * the ticked bounds, sorted by that error.
   */
  class PteditPointRegistrationErrorFilter : public PteditBoundsFilter {
      Q_OBJECT

    public:
      PteditPointRegistrationErrorFilter(PteditNavTool *navTool, QWidget *parent = nullptr);

    public slots:
      void filter() override;
  };
}

#endif
