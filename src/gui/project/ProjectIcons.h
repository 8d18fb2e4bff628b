#ifndef ProjectIcons_h
#define ProjectIcons_h

#include <QIcon>
#include <QString>

namespace Tavi {
  /**
   * The project tree's icons (the resources of ProjectIcons.qrc, named
   * without a suffix), each read once per process. A resource without a
   * suffix is recognised by its contents: made anew for every row, the
   * icons took a quarter of the time of making a project window's
   * directory. The icons are implicitly shared copies of the kept ones.
   * GUI thread only.
   */
  class ProjectIcons {
    public:
      //! The icon of a resource name such as ":folder".
      static QIcon icon(const QString &resource);
  };
}

#endif
