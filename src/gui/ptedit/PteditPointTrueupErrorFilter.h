#ifndef PteditPointTrueupErrorFilter_h
#define PteditPointTrueupErrorFilter_h

#include "PteditBoundsFilter.h"

namespace Tavi {
  /**
   * Keeps the points whose bundle adjustment error (the largest residual
   * magnitude over their unignored measures, in pixels) lies within the
   * ticked bounds, sorted by that error; a point without residuals has the
   * Null error, below every bound.
   */
  class PteditPointTrueupErrorFilter : public PteditBoundsFilter {
      Q_OBJECT

    public:
      PteditPointTrueupErrorFilter(PteditNavTool *navTool, QWidget *parent = nullptr);

    public slots:
      void filter() override;
  };
}

#endif
