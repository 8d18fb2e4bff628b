/*
 * Expands a name and loads its picture, turning a failed expansion into an empty pixmap.
 */
#include "GuiIcon.h"

#include "FileName.h"
#include "IException.h"

namespace Tavi {
  QPixmap GuiIcon::pixmap(const QString &fileName) {
    try {
      return QPixmap(FileName(fileName).expanded());
    }
    catch (IException &) {
      return QPixmap();
    }
  }
}
