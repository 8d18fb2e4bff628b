#ifndef TestEnvironment_h
#define TestEnvironment_h

#include <QString>
#include <QTemporaryDir>

namespace Tavi {
  namespace Testing {
    /**
     * The environment every test process runs in: a temporary installation
     * root (TAVIROOT) holding a minimal system preference file whose
     * DataDirectory/Base names the source tree's base data area, and a
     * temporary HOME, so no test reads or writes the developer's own files.
     */
    class TestEnvironment {
      public:
        TestEnvironment();

        static const TestEnvironment &instance();

        //! The folder that holds the root and the home.
        QString path() const;
        QString taviRoot() const;
        QString home() const;
        QString baseDataDirectory() const;

        //! The text of the system preference file the environment writes.
        static QByteArray systemPreferences();

      private:
        void writeFile(const QString &path, const QByteArray &contents) const;

        QTemporaryDir m_folder;
    };
  }
}

#endif
