#ifndef GuiIcon_h
#define GuiIcon_h

#include <QPixmap>
#include <QString>

namespace Tavi {
  /**
   * Icons named by file, such as "$BASE/icons/guiRun.png" or a helper icon
   * of a program description. The name's variables are expanded; a name
   * that does not expand or names no readable picture gives an empty
   * picture, since a missing icon never stops a window from being built.
   */
  class GuiIcon {
    public:
      static QPixmap pixmap(const QString &fileName);
  };
}

#endif
