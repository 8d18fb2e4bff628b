/*
 * Runs the base class's filterByError on the residual magnitude of the measures; the member
 * function pointer chooses the value, and the base class applies the bounds.
 */
#include "PteditPointTrueupErrorFilter.h"

#include "ControlMeasure.h"

namespace Tavi {
  PteditPointTrueupErrorFilter::PteditPointTrueupErrorFilter(PteditNavTool *navTool,
                                                             QWidget *parent)
      : PteditBoundsFilter(navTool, parent, "Filter bundle-adjustment error",
                           "Less than (undercontrolled)", "Greater than (overcontrolled)", "pixels",
                           true) {}

  void PteditPointTrueupErrorFilter::filter() {
    filterByError(&ControlMeasure::GetResidualMagnitude);
  }
}
