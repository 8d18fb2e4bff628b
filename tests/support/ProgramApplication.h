#ifndef ProgramApplication_h
#define ProgramApplication_h

#include <memory>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include "Application.h"
#include "TemporaryFolder.h"
#include "TestEnvironment.h"

namespace Tavi {
  namespace Testing {
    /**
     * The application object of a program whose description is written into
     * a folder beside it, run with the given arguments, so that a driver can
     * name its cubes by parameter as a program's does.
     */
    class ProgramApplication {
      public:
        ProgramApplication(const TemporaryFolder &folder, const QString &name,
                           const QByteArray &description, const QStringList &arguments) {
          // The application names the installation's version.
          QFile version(TestEnvironment::instance().taviRoot() + "/version");
          if (!version.exists() && version.open(QIODevice::WriteOnly)) {
            version.write("9.1.0 | 2026-12-01\n");
          }
          folder.writeFile(name + ".xml", description);
          m_arguments.push_back(folder.filePath(name).toLocal8Bit());
          for (const QString &argument : arguments) m_arguments.push_back(argument.toLocal8Bit());
          for (QByteArray &argument : m_arguments) m_argv.push_back(argument.data());
          m_argv.push_back(nullptr);
          m_argc = int(m_arguments.size());
          m_application.reset(new Application(m_argc, m_argv.data()));
        }

      private:
        std::vector<QByteArray> m_arguments;
        std::vector<char *> m_argv;
        int m_argc = 0;
        std::unique_ptr<Application> m_application;
    };
  }
}

#endif
