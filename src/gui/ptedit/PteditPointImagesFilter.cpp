/*
 * Compares each point's number of measures with a typed count and drops the points on the wrong
 * side of it. One measure stands for one image here. The chosen direction and the count are read
 * once, before the list is walked.
 */
#include "PteditPointImagesFilter.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "ControlNet.h"
#include "ControlPoint.h"

namespace Tavi {
  PteditPointImagesFilter::PteditPointImagesFilter(PteditNavTool *navTool, QWidget *parent)
      : PteditFilter(navTool, parent), m_lessButton(new QRadioButton("Less than")),
        m_greaterButton(new QRadioButton("Greater than")), m_countEdit(new QLineEdit) {
    // Starting with one button set gives filter a direction from the outset, so it need only ask
    // whether this one is checked.
    m_lessButton->setChecked(true);
    QGridLayout *grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Filter by number of images in each point"), 0, 0, 1, 2);
    grid->addWidget(m_lessButton, 1, 0, 1, 2);
    grid->addWidget(m_greaterButton, 2, 0, 1, 2);
    grid->addWidget(m_countEdit, 3, 0);
    grid->addWidget(new QLabel("images"), 3, 1);
    grid->addWidget(new QLabel, 4, 0);
    grid->setRowStretch(4, 50);
  }


  void PteditPointImagesFilter::filter() {
    if (!controlNet()) {
      message("No points to filter");
      return;
    }
    if (m_countEdit->text().isEmpty()) {
      message("Image filter value must be entered");
      return;
    }
    // Text that is not a whole number reads as 0; "Less than" then keeps nothing, and "Greater
    // than" keeps the points with at least one measure.
    const int count = m_countEdit->text().toInt(nullptr, 10);
    const bool less = m_lessButton->isChecked();
    ControlNet &net = *controlNet();
    removeFailing(filteredPoints(), [&](int position) {
      const int measures = net[position]->GetNumMeasures();
      return less ? measures < count : measures > count;
    });
    emit filteredListModified();
  }
}
