/*
 * Drops the points whose id does not contain the typed wildcard pattern. An empty pattern or a
 * missing network ends filter with a message, before the list is touched or the signal sent.
 */
#include "PteditPointIdFilter.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegExp>
#include <QVBoxLayout>

#include "ControlNet.h"
#include "ControlPoint.h"

namespace Tavi {
  PteditPointIdFilter::PteditPointIdFilter(PteditNavTool *navTool, QWidget *parent)
      : PteditFilter(navTool, parent), m_idEdit(new QLineEdit) {
    QVBoxLayout *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Filter by Point ID (Wildcard)"));
    layout->addWidget(m_idEdit);
    layout->addStretch(0);
  }


  void PteditPointIdFilter::filter() {
    if (!controlNet()) {
      message("No points to filter");
      return;
    }
    const QString pattern = m_idEdit->text().trimmed();
    if (pattern.isEmpty()) {
      message("Enter search string");
      return;
    }
    // Searched, not matched whole: the pattern may stand anywhere in the id.
    const QRegExp wildcard(pattern, Qt::CaseSensitive, QRegExp::Wildcard);
    ControlNet &net = *controlNet();
    // With the pattern "1?3" the id "pt0123" stays, matched at index 3, while "pt0132" goes.
    removeFailing(filteredPoints(),
                  [&](int position) { return wildcard.indexIn(net[position]->GetId()) >= 0; });
    emit filteredListModified();
  }
}
