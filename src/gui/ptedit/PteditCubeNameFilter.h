#ifndef PteditCubeNameFilter_h
#define PteditCubeNameFilter_h

#include "PteditFilter.h"

class QLineEdit;

namespace Tavi {
  /**
   * Keeps the cubes whose file name (the whole expanded path, so folders
   * too) holds a match of a wildcard pattern, in the letter case typed and
   * with the pattern's blanks.
   */
  class PteditCubeNameFilter : public PteditFilter {
      Q_OBJECT

    public:
      PteditCubeNameFilter(PteditNavTool *navTool, QWidget *parent = nullptr);

    public slots:
      void filter() override;

    private:
      QLineEdit *m_nameEdit;
  };
}

#endif
