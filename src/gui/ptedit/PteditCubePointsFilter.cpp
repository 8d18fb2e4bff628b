/*
 * Narrows the navigator's cube list by how many control points have a measure in the cube. A run
 * reads the number and the chosen side once, then counts the points for one listed cube after
 * another and signals the shorter list.
 */
#include "PteditCubePointsFilter.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "ControlNet.h"
#include "ControlPoint.h"
#include "SerialNumberList.h"

namespace Tavi {
  PteditCubePointsFilter::PteditCubePointsFilter(PteditNavTool *navTool, QWidget *parent)
      : PteditFilter(navTool, parent),
        m_lessButton(new QRadioButton("Less than (undercontrolled)")),
        m_greaterButton(new QRadioButton("Greater than (overcontrolled)")),
        m_countEdit(new QLineEdit) {
    m_lessButton->setChecked(true);
    QGridLayout *grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Filter by number of points in cube"), 0, 0, 1, 2);
    grid->addWidget(m_lessButton, 1, 0, 1, 2);
    grid->addWidget(m_greaterButton, 2, 0, 1, 2);
    grid->addWidget(m_countEdit, 3, 0);
    grid->addWidget(new QLabel("points"), 3, 1);
    grid->addWidget(new QLabel, 4, 0);
    // The empty last row takes the spare height, so the controls stay together at the top.
    grid->setRowStretch(4, 50);
  }


  void PteditCubePointsFilter::filter() {
    if (!serialNumberList()) {
      message("No cubes to filter");
      return;
    }
    if (m_countEdit->text().isEmpty()) {
      message("Point value must be entered");
      return;
    }
    const int count = m_countEdit->text().toInt(nullptr, 10);
    ControlNet &net = *controlNet();
    SerialNumberList &cubes = *serialNumberList();
    const bool greater = m_greaterButton->isChecked();
    const bool less = m_lessButton->isChecked();
    // The whole network is walked for each listed cube, so the work grows with cubes times points.
    removeFailing(filteredImages(), [&](int position) {
      const QString serial = cubes.serialNumber(position);
      int points = 0;
      for (int p = 0; p < net.GetNumPoints(); p++) {
        if (net[p]->HasSerialNumber(serial)) points++;
      }
      // With 3 entered, a cube with 2 points passes "less" and one with 4 passes "greater"; one
      // with exactly 3 fails both.
      return greater ? points > count : less ? points < count : true;
    });
    emit filteredListModified();
  }
}
