/*
 * Tests each listed point's own type, ignore status and edit lock against the choices made in the
 * panel and drops the points that fail one of them. The base class builds the groups and checks
 * the choices through readyToFilter before anything is removed. Measures matter just for the
 * ignore status, where they can make a point count as ignored.
 */
#include "PteditPointTypeFilter.h"

#include <QCheckBox>
#include <QRadioButton>

#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"

namespace Tavi {
  PteditPointTypeFilter::PteditPointTypeFilter(PteditNavTool *navTool, QWidget *parent)
      : PteditPropertyFilter(navTool, parent, "Filter by Point Type(s)",
                             {"Free", "Constrained", "Fixed"}) {
    // These indexes follow the order of the labels passed to the base class above, not the values
    // of the point types.
    m_freeBox = typeBoxes()[0];
    m_constrainedBox = typeBoxes()[1];
    m_fixedBox = typeBoxes()[2];
    // Each of the three groups opens with one choice already made: Free, ignored and locked.
    m_freeBox->setChecked(true);
    m_ignoredButton->setChecked(true);
    m_lockedButton->setChecked(true);
  }


  bool PteditPointTypeFilter::PointTypeMatched(int pointType) {
    switch (pointType) {
      case ControlPoint::Fixed: return m_fixedBox->isChecked();
      case ControlPoint::Constrained: return m_constrainedBox->isChecked();
      case ControlPoint::Free: return m_freeBox->isChecked();
    }
    return false;
  }


  void PteditPointTypeFilter::filter() {
    if (!readyToFilter("Input Error", "You must select something to filter.",
                       "Filter by Point Type is selected. You must choose at least one Point "
                       "Type to filter")) {
      return;
    }
    ControlNet &net = *controlNet();
    const Choices chosen = choices();
    removeFailing(filteredPoints(), [&](int position) {
      const ControlPoint &point = *net[position];
      if (chosen.byType && !PointTypeMatched(point.GetType())) return false;
      if (chosen.byIgnore) {
        // The two statuses are exact opposites, so a point fits one of them. With 2 of 3 measures
        // ignored, an unignored point counts as not ignored; with 3 of 3 it counts as ignored.
        int ignoredMeasures = 0;
        for (int m = 0; m < point.GetNumMeasures(); m++) {
          if (point[m]->IsIgnored()) ignoredMeasures++;
        }
        // A point without measures counts as one whose measures are all ignored.
        const bool allIgnored = ignoredMeasures == point.GetNumMeasures();
        if (chosen.ignored && !(point.IsIgnored() || allIgnored)) return false;
        if (chosen.notIgnored && !(!point.IsIgnored() && !allIgnored)) return false;
      }
      if (chosen.byLock) {
        if (chosen.locked && !point.IsEditLocked()) return false;
        if (chosen.notLocked && point.IsEditLocked()) return false;
      }
      return true;
    });
    emit filteredListModified();
  }
}
