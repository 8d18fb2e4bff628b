#ifndef PteditPointGoodnessFilter_h
#define PteditPointGoodnessFilter_h

#include "PteditBoundsFilter.h"

namespace Tavi {
  /**
   * Keeps the points with a measure (ignored ones too) whose goodness of
   * fit is logged and lies within the ticked bounds; with no bound ticked,
   * any logged goodness of fit keeps a point.
   */
  class PteditPointGoodnessFilter : public PteditBoundsFilter {
      Q_OBJECT

    public:
      PteditPointGoodnessFilter(PteditNavTool *navTool, QWidget *parent = nullptr);

    public slots:
      void filter() override;
  };
}

#endif
