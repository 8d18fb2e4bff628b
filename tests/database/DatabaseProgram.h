#ifndef DatabaseProgram_h
#define DatabaseProgram_h

#include <QByteArray>
#include <QString>

#include "ProgramApplication.h"
#include "TemporaryFolder.h"

namespace Tavi {
  namespace Testing {
    /**
     * The application object of a small program, made as a program's main()
     * makes it, with a folder for its database files. Its end ends the Qt
     * application object, whose post routines shut the database factory
     * down, so each case that holds one starts from the preferences again.
     */
    class DatabaseProgram {
      public:
        DatabaseProgram()
            : m_program(m_folder, "dbclient",
                        "<application name=\"dbclient\"><brief>Uses a database</brief>"
                        "<groups><group name=\"Files\"><parameter name=\"FROM\">"
                        "<type>string</type><brief>Anything</brief></parameter>"
                        "</group></groups></application>",
                        {"FROM=x"}) {
        }

        const TemporaryFolder &folder() const {
          return m_folder;
        }

        QString filePath(const QString &name) const {
          return m_folder.filePath(name);
        }

      private:
        TemporaryFolder m_folder;
        ProgramApplication m_program;
    };
  }
}

#endif
