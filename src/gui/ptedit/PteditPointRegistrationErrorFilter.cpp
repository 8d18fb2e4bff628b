/*
 * Runs the base class's filterByError on the pixel shift of the measures; the member function
 * pointer is what sets this filter's error apart.
 */
#include "PteditPointRegistrationErrorFilter.h"

#include "ControlMeasure.h"

namespace Tavi {
  PteditPointRegistrationErrorFilter::PteditPointRegistrationErrorFilter(PteditNavTool *navTool,
                                                                         QWidget *parent)
      : PteditBoundsFilter(navTool, parent, "Registration Pixel Errors", "Less than",
                           "Greater than", "pixels", true) {}

  void PteditPointRegistrationErrorFilter::filter() {
    filterByError(&ControlMeasure::GetPixelShift);
  }
}
