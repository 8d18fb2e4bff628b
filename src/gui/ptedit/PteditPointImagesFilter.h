#ifndef PteditPointImagesFilter_h
#define PteditPointImagesFilter_h

#include "PteditFilter.h"

class QLineEdit;
class QRadioButton;

namespace Tavi {
  /**
   * Keeps the points measured in fewer, or in more, images than a number
   * (ignored measures count); a point with exactly that many goes either way.
   */
  class PteditPointImagesFilter : public PteditFilter {
      Q_OBJECT

    public:
      PteditPointImagesFilter(PteditNavTool *navTool, QWidget *parent = nullptr);

    public slots:
      void filter() override;

    private:
      QRadioButton *m_lessButton;
      QRadioButton *m_greaterButton;
      QLineEdit *m_countEdit;
  };
}

#endif
