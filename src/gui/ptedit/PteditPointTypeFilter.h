#ifndef PteditPointTypeFilter_h
#define PteditPointTypeFilter_h

#include "PteditPropertyFilter.h"

namespace Tavi {
  /**
   * Keeps the points that pass every ticked group: a ticked point type, the
   * ignore status (a point counts as ignored when it is, or when all of its
   * measures are) and the edit lock status.
   */
  class PteditPointTypeFilter : public PteditPropertyFilter {
      Q_OBJECT

    public:
      PteditPointTypeFilter(PteditNavTool *navTool, QWidget *parent = nullptr);

      //! Whether the box of that point type (Fixed 0, Constrained 1, Free 2) is ticked.
      bool PointTypeMatched(int pointType);

    public slots:
      void filter() override;

    private:
      QCheckBox *m_freeBox;
      QCheckBox *m_constrainedBox;
      QCheckBox *m_fixedBox;
  };
}

#endif
