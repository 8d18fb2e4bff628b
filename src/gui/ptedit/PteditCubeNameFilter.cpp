/*
 * Narrows the navigator's list of cube positions to those whose file name contains the typed
 * wildcard pattern, then signals the change so that the rows are rebuilt.
 */
#include "PteditCubeNameFilter.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegExp>
#include <QVBoxLayout>

#include "SerialNumberList.h"

namespace Tavi {
  PteditCubeNameFilter::PteditCubeNameFilter(PteditNavTool *navTool, QWidget *parent)
      : PteditFilter(navTool, parent), m_nameEdit(new QLineEdit) {
    QVBoxLayout *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Filter by cube name (Regular Expressions"));
    layout->addWidget(m_nameEdit);
    layout->addStretch(0);
  }


  void PteditCubeNameFilter::filter() {
    // This test also shows that the navigator exists, which filteredImages() needs.
    if (!serialNumberList()) {
      message("No cubes to filter");
      return;
    }
    const QString pattern = m_nameEdit->text();
    if (pattern.isEmpty()) {
      message("Enter search string");
      return;
    }
    // Searched, not matched whole: the pattern may stand anywhere in the path.
    const QRegExp wildcard(pattern, Qt::CaseSensitive, QRegExp::Wildcard);
    SerialNumberList &cubes = *serialNumberList();
    // For "/data/m0123.cub" the pattern "m01" is found at index 6, so the cube stays; "M01" gives
    // -1 and it goes.
    removeFailing(filteredImages(),
                  [&](int position) { return wildcard.indexIn(cubes.fileName(position)) >= 0; });
    emit filteredListModified();
  }
}
