#ifndef PteditPointIdFilter_h
#define PteditPointIdFilter_h

#include "PteditFilter.h"

class QLineEdit;

namespace Tavi {
  /**
   * Keeps the points whose id holds a match of a wildcard pattern ("*", "?"
   * and sets in brackets), anywhere in the id and in the letter case typed;
   * blanks around the pattern do not count.
   */
  class PteditPointIdFilter : public PteditFilter {
      Q_OBJECT

    public:
      PteditPointIdFilter(PteditNavTool *navTool, QWidget *parent = nullptr);

    public slots:
      void filter() override;

    private:
      QLineEdit *m_idEdit;
  };
}

#endif
