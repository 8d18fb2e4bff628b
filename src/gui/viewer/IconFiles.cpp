/*
 * Looks the path up in a function-local hash and builds the icon only on a miss.
 */
#include "IconFiles.h"

#include <QHash>
#include <QString>

namespace Tavi {
  QIcon IconFiles::icon(const QString &path) {
    static QHash<QString, QIcon> icons;
    auto found = icons.constFind(path);
    if (found == icons.constEnd()) {
      found = icons.insert(path, QIcon(path));
    }
    return *found;
  }
}
