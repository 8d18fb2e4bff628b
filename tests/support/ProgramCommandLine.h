#ifndef ProgramCommandLine_h
#define ProgramCommandLine_h

#include <QByteArray>
#include <QString>

#include "TemporaryFolder.h"

namespace Tavi {
  namespace Testing {
    /**
     * The command line of a program whose description lies beside it in a
     * folder of its own. The program has one string parameter FROM, and the
     * line gives it a value, so that an application object made from it runs
     * without a window.
     */
    class ProgramCommandLine {
      public:
        explicit ProgramCommandLine(const QString &name) : m_name(name) {
          m_folder.writeFile(name + ".xml",
                             "<application name=\"" + name.toUtf8() + "\"><groups>"
                             "<group name=\"G\"><parameter name=\"FROM\"><type>string</type>"
                             "</parameter></group></groups></application>");
          m_path = programPath().toLocal8Bit();
          m_argv[0] = m_path.data();
          m_argv[1] = m_argument;
        }

        ProgramCommandLine(const ProgramCommandLine &) = delete;
        ProgramCommandLine &operator=(const ProgramCommandLine &) = delete;

        //! Where the program would lie: its description is this path with ".xml".
        QString programPath() const {
          return m_folder.filePath(m_name);
        }

        int &argc() {
          return m_argc;
        }

        char **argv() {
          return m_argv;
        }

      private:
        TemporaryFolder m_folder;
        QString m_name;
        QByteArray m_path;
        char m_argument[7] = "FROM=x";
        char *m_argv[3] = {nullptr, nullptr, nullptr};
        int m_argc = 2;
    };
  }
}

#endif
