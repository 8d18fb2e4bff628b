#ifndef PteditPointMeasureFilter_h
#define PteditPointMeasureFilter_h

#include "PteditPropertyFilter.h"

namespace Tavi {
  /**
   * Keeps the points with a measure (ignored ones are looked at too) that
   * passes every ticked group: a ticked measure type, the ignore status and
   * the edit lock status; a group with neither choice made passes it.
   */
  class PteditPointMeasureFilter : public PteditPropertyFilter {
      Q_OBJECT

    public:
      PteditPointMeasureFilter(PteditNavTool *navTool, QWidget *parent = nullptr);

      //! Whether the box of that measure type (Candidate 0 to RegisteredSubPixel 3) is ticked.
      bool MeasureTypeMatched(int measureType);

    public slots:
      void filter() override;

    private:
      QCheckBox *m_candidateBox;
      QCheckBox *m_manualBox;
      QCheckBox *m_registeredPixelBox;
      QCheckBox *m_registeredSubPixelBox;
  };
}

#endif
