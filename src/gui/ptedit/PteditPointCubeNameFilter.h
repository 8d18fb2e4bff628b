#ifndef PteditPointCubeNameFilter_h
#define PteditPointCubeNameFilter_h

#include "PteditFilter.h"

class QListWidget;

namespace Tavi {
  /**
   * Keeps the points measured in every cube selected in its list of the
   * cube list's files (row i stands for position i of the list, rebuilt by
   * createCubeList whenever the list changes).
   */
  class PteditPointCubeNameFilter : public PteditFilter {
      Q_OBJECT

    public:
      PteditPointCubeNameFilter(PteditNavTool *navTool, QWidget *parent = nullptr);

    public slots:
      void filter() override;
      void createCubeList();

    private:
      QListWidget *m_cubeList;
  };
}

#endif
