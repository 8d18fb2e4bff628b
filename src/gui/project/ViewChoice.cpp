/*
 * Answers 0 without asking when there are no titles, since 0 is then the index one past the last.
 */
#include "ViewChoice.h"

#include <QInputDialog>

namespace Tavi {
  int ViewChoice::ask(const QStringList &viewTitles, const QString &newViewText,
                      const QString &title, const QString &label, bool *accepted) {
    *accepted = true;
    if (viewTitles.isEmpty()) {
      return 0;
    }
    const QStringList choices = viewTitles + QStringList(newViewText);
    const QString choice = QInputDialog::getItem(nullptr, title, label, choices,
                                                 choices.count() - 1, false, accepted);
    // A cancel shows in accepted, not in this index.
    return choices.indexOf(choice);
  }
}
