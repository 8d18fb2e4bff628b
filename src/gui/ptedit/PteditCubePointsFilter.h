#ifndef PteditCubePointsFilter_h
#define PteditCubePointsFilter_h

#include "PteditFilter.h"

class QLineEdit;
class QRadioButton;

namespace Tavi {
  /**
   * Keeps the cubes in which fewer, or more, network points are measured
   * than a whole number (each point once, ignored ones too); a cube with
   * exactly that many goes either way.
   */
  class PteditCubePointsFilter : public PteditFilter {
      Q_OBJECT

    public:
      PteditCubePointsFilter(PteditNavTool *navTool, QWidget *parent = nullptr);

    public slots:
      void filter() override;

    private:
      QRadioButton *m_lessButton;
      QRadioButton *m_greaterButton;
      QLineEdit *m_countEdit;
  };
}

#endif
