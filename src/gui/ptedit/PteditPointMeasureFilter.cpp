/*
 * Tests the measures of each listed point against the choices made in the panel and drops the
 * points where none passes. The base class builds the groups, checks that the choices are complete
 * and hands them over as one Choices value. This class adds the meaning of the four type boxes and
 * the test per measure.
 */
#include "PteditPointMeasureFilter.h"

#include <QCheckBox>
#include <QGroupBox>

#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"

namespace Tavi {
  PteditPointMeasureFilter::PteditPointMeasureFilter(PteditNavTool *navTool, QWidget *parent)
      : PteditPropertyFilter(navTool, parent, "Filter by Measure Type(s)",
                             {"Candidate", "Manual", "RegisteredPixel", "RegisteredSubPixel"}) {
    // The index follows the order of the labels given to the base class above; a change to one
    // order needs the same change in the other.
    m_candidateBox = typeBoxes()[0];
    m_manualBox = typeBoxes()[1];
    m_registeredPixelBox = typeBoxes()[2];
    m_registeredSubPixelBox = typeBoxes()[3];
    // Nothing chosen: no group ticked, no type and neither status (radio buttons start so).
    m_typeGroup->setChecked(false);
  }


  bool PteditPointMeasureFilter::MeasureTypeMatched(int measureType) {
    switch (measureType) {
      case ControlMeasure::Candidate: return m_candidateBox->isChecked();
      case ControlMeasure::Manual: return m_manualBox->isChecked();
      case ControlMeasure::RegisteredPixel: return m_registeredPixelBox->isChecked();
      case ControlMeasure::RegisteredSubPixel: return m_registeredSubPixelBox->isChecked();
    }
    return false;
  }


  void PteditPointMeasureFilter::filter() {
    if (!readyToFilter("Input Erro", "You must select at least one measure property to filter",
                       "Filter by Measure Type is selected. You must choose at least one Measure "
                       "Type to filter")) {
      return;
    }
    ControlNet &net = *controlNet();
    const Choices chosen = choices();
    // One measure must pass all the ticked groups by itself. With Candidate and ignored chosen, a
    // point with an ignored Manual measure and an unignored Candidate one goes, though each choice
    // is met by one of them.
    auto passes = [&](const ControlMeasure &measure) {
      if (chosen.byType && !MeasureTypeMatched(measure.GetType())) return false;
      // With neither flag set both halves are false, so the group rejects nothing.
      if (chosen.byIgnore && ((chosen.ignored && !measure.IsIgnored()) ||
                              (chosen.notIgnored && measure.IsIgnored()))) {
        return false;
      }
      if (chosen.byLock && ((chosen.locked && !measure.IsEditLocked()) ||
                            (chosen.notLocked && measure.IsEditLocked()))) {
        return false;
      }
      return true;
    };
    removeFailing(filteredPoints(), [&](int position) {
      const ControlPoint &point = *net[position];
      for (int m = 0; m < point.GetNumMeasures(); m++) {
        if (passes(*point[m])) return true;
      }
      return false;
    });
    emit filteredListModified();
  }
}
