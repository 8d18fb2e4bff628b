/*
 * Reads the goodness of fit logged with the measures and drops the points where no measure has one
 * within the bounds. The base class supplies the tick boxes, the edits and the bounds test. filter
 * checks the input first, then hands a test per point to removeFailing and announces the result.
 */
#include "PteditPointGoodnessFilter.h"

#include <QCheckBox>
#include <QLineEdit>

#include "ControlMeasure.h"
#include "ControlMeasureLogData.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "SpecialPixel.h"

namespace Tavi {
  PteditPointGoodnessFilter::PteditPointGoodnessFilter(PteditNavTool *navTool, QWidget *parent)
      : PteditBoundsFilter(navTool, parent, "", "Less than ", "Greater than ", "",
                           false) {
  }


  void PteditPointGoodnessFilter::filter() {
    if (!controlNet()) {
      message("No points to filter");
      return;
    }
    if (m_lessBox->isChecked() && m_lessEdit->text().isEmpty()) {
      message("Maximum Goodness of Fit value must be entered");
      return;
    }
    if (m_greaterBox->isChecked() && m_greaterEdit->text().isEmpty()) {
      message("Minimum Goodness of Fit value must be entered");
      return;
    }
    const double upper = m_lessEdit->text().toDouble();
    const double lower = m_greaterEdit->text().toDouble();
    ControlNet &net = *controlNet();
    removeFailing(filteredPoints(), [&](int position) {
      const ControlPoint &point = *net[position];
      for (int m = 0; m < point.GetNumMeasures(); m++) {
        const double goodness =
            point[m]->GetLogData(ControlMeasureLogData::GoodnessOfFit).GetNumericalValue();
        // A measure without a logged value gives Null, a huge negative number that would pass as
        // below an upper bound, so it is ruled out first.
        if (goodness != Null && within(lower, upper, goodness)) return true;
      }
      return false;
    });
    emit filteredListModified();
  }
}
