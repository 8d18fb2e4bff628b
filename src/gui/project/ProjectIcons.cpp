#include "ProjectIcons.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>

namespace Tavi {
  namespace {
    //! Holds the kept icons as a child of the application, with whose pixmaps they go.
    class KeptIcons : public QObject {
      public:
        explicit KeptIcons(QObject *application) : QObject(application) {}

        QHash<QString, QIcon> icons;
    };
  }

  QIcon ProjectIcons::icon(const QString &resource) {
    static QPointer<KeptIcons> kept;
    if (!kept) {
      kept = new KeptIcons(QCoreApplication::instance());
    }
    auto found = kept->icons.find(resource);
    if (found == kept->icons.end()) {
      found = kept->icons.insert(resource, QIcon(resource));
    }
    return found.value();
  }
}
