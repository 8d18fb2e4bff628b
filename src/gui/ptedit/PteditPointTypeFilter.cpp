#include "PteditPointTypeFilter.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>

#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"

namespace Tavi {
  PteditPointTypeFilter::PteditPointTypeFilter(PteditNavTool *navTool, QWidget *parent)
      : PteditPropertyFilter(navTool, parent, "Filter by Point Type(s)",
                             {"Free", "Constrained", "Fixed"}) {
    m_freeBox = typeBoxes()[0];
    m_constrainedBox = typeBoxes()[1];
    m_fixedBox = typeBoxes()[2];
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
    if (!controlNet()) {
      message("No points to filter");
      return;
    }
    if (!inputChecked("Input Error", "You must select something to filter.",
                      "Filter by Point Type is selected. You must choose at least one Point "
                      "Type to filter")) {
      return;
    }
    ControlNet &net = *controlNet();
    const bool byType = m_typeGroup->isChecked();
    const bool byIgnore = m_ignoreGroup->isChecked();
    const bool byLock = m_lockGroup->isChecked();
    const bool ignored = m_ignoredButton->isChecked();
    const bool notIgnored = m_notIgnoredButton->isChecked();
    const bool locked = m_lockedButton->isChecked();
    const bool notLocked = m_notLockedButton->isChecked();
    removeFailing(filteredPoints(), [&](int position) {
      const ControlPoint &point = *net[position];
      if (byType && !PointTypeMatched(point.GetType())) return false;
      if (byIgnore) {
        int ignoredMeasures = 0;
        for (int m = 0; m < point.GetNumMeasures(); m++) {
          if (point[m]->IsIgnored()) ignoredMeasures++;
        }
        // A point without measures counts as one whose measures are all ignored.
        const bool allIgnored = ignoredMeasures == point.GetNumMeasures();
        if (ignored && !(point.IsIgnored() || allIgnored)) return false;
        if (notIgnored && !(!point.IsIgnored() && !allIgnored)) return false;
      }
      if (byLock) {
        if (locked && !point.IsEditLocked()) return false;
        if (notLocked && point.IsEditLocked()) return false;
      }
      return true;
    });
    emit filteredListModified();
  }
}
