#ifndef IconFiles_h
#define IconFiles_h

#include <QIcon>

class QString;

namespace Tavi {
  /**
   * Icons of picture files, read once per process and shared: a widget
   * built many times over (each filter row, the network editor's actions)
   * would otherwise read and decode its pictures again every time. An icon
   * handed out is a copy of the shared one, so changing it changes no other.
   *
   * Used from the GUI thread only, as icons and pixmaps must be; the icons
   * are owned by the cache inside icon() and live until the process ends.
   */
  class IconFiles {
    public:
      //! The icon QIcon(path) makes, read on the first request for the path.
      static QIcon icon(const QString &path);
  };
}

#endif
