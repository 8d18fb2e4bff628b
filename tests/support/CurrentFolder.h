#ifndef CurrentFolder_h
#define CurrentFolder_h

#include <QDir>
#include <QString>

namespace Tavi {
  namespace Testing {
    //! Makes a folder the process's current one for its scope (for writers that use it).
    class CurrentFolder {
      public:
        explicit CurrentFolder(const QString &path) : m_old(QDir::currentPath()) {
          QDir::setCurrent(path);
        }
        ~CurrentFolder() { QDir::setCurrent(m_old); }
        CurrentFolder(const CurrentFolder &) = delete;
        CurrentFolder &operator=(const CurrentFolder &) = delete;

      private:
        QString m_old;
    };
  }
}

#endif
