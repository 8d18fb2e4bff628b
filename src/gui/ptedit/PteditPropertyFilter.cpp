/*
 * Builds a panel of three checkable groups and turns the state of its buttons into plain values
 * for a filter pass. The constructor makes the widgets and hands them to the layouts.
 * readyToFilter then decides whether a pass makes sense and shows a message when it does not,
 * while choices copies the group and button states out in one go, so that a pass can work from
 * values instead of asking widgets for every point.
 */
#include "PteditPropertyFilter.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace Tavi {
  PteditPropertyFilter::PteditPropertyFilter(PteditNavTool *navTool, QWidget *parent,
                                             const QString &typeTitle,
                                             const QStringList &typeNames)
      : PteditFilter(navTool, parent), m_typeGroup(new QGroupBox(typeTitle)),
        m_ignoreGroup(new QGroupBox("Filter by Ignore Status")),
        m_ignoredButton(new QRadioButton("Ignored")),
        m_notIgnoredButton(new QRadioButton("Not Ignored")),
        m_lockGroup(new QGroupBox("Filter by Edit Lock Status")),
        m_lockedButton(new QRadioButton("Edit Locked")),
        m_notLockedButton(new QRadioButton("Not Edit Locked")) {
    QVBoxLayout *types = new QVBoxLayout(m_typeGroup);
    for (const QString &name : typeNames) {
      // Boxes join the list in the order of typeNames, so a box's index is its type number: the
      // second name becomes box 1.
      QCheckBox *box = new QCheckBox(name);
      m_typeBoxes << box;
      types->addWidget(box);
    }
    types->addStretch(1);
    // A group box that becomes checkable starts ticked, so the type group is on at first; the two
    // status groups below are unticked by hand.
    m_typeGroup->setCheckable(true);

    QVBoxLayout *ignore = new QVBoxLayout(m_ignoreGroup);
    ignore->addWidget(m_ignoredButton);
    ignore->addWidget(m_notIgnoredButton);
    m_ignoreGroup->setCheckable(true);
    m_ignoreGroup->setChecked(false);

    QVBoxLayout *lock = new QVBoxLayout(m_lockGroup);
    lock->addWidget(m_lockedButton);
    lock->addWidget(m_notLockedButton);
    m_lockGroup->setCheckable(true);
    m_lockGroup->setChecked(false);

    QVBoxLayout *statuses = new QVBoxLayout;
    statuses->addWidget(m_ignoreGroup);
    statuses->addWidget(m_lockGroup);
    // Setting this layout on the panel gives the groups, created without a parent, their owner.
    QHBoxLayout *layout = new QHBoxLayout(this);
    layout->addWidget(m_typeGroup);
    layout->addLayout(statuses);
  }


  QList<QCheckBox *> PteditPropertyFilter::typeBoxes() const {
    return m_typeBoxes;
  }


  bool PteditPropertyFilter::readyToFilter(const QString &noGroupTitle,
                                           const QString &noGroupText,
                                           const QString &noTypeText) {
    if (!controlNet()) {
      message("No points to filter");
      return false;
    }
    if (!m_typeGroup->isChecked() && !m_ignoreGroup->isChecked() && !m_lockGroup->isChecked()) {
      message(noGroupText, noGroupTitle);
      return false;
    }
    if (m_typeGroup->isChecked()) {
      bool anyType = false;
      // An empty list of boxes leaves anyType false and ends in the message too.
      for (QCheckBox *box : m_typeBoxes) anyType = anyType || box->isChecked();
      if (!anyType) {
        message(noTypeText, "Input Error");
        return false;
      }
    }
    return true;
  }


  PteditPropertyFilter::Choices PteditPropertyFilter::choices() const {
    // The values are matched to Choices by position. All seven are bool, so a changed order would
    // still compile.
    return {m_typeGroup->isChecked(),        m_ignoreGroup->isChecked(),
            m_lockGroup->isChecked(),        m_ignoredButton->isChecked(),
            m_notIgnoredButton->isChecked(), m_lockedButton->isChecked(),
            m_notLockedButton->isChecked()};
  }
}
