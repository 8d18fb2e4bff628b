#ifndef TemporaryFolder_h
#define TemporaryFolder_h

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace Tavi {
  namespace Testing {
    /**
     * A folder of its own for one test's fixtures, removed with everything in
     * it when the object goes out of scope.
     */
    class TemporaryFolder {
      public:
        TemporaryFolder();

        QString path() const;
        QString filePath(const QString &name) const;

        //! Writes text into a file of the folder and returns the file's path.
        QString writeFile(const QString &name, const QByteArray &contents) const;

      private:
        QTemporaryDir m_dir;
    };

    //! What a file written by the code under test holds; empty when it cannot be read.
    QByteArray contentsOf(const QString &path);
  }
}

#endif
