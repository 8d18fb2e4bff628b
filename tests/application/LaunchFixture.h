#ifndef LaunchFixture_h
#define LaunchFixture_h

#include <QDir>
#include <QFile>
#include <QString>

#include <memory>

#include "Application.h"
#include "TemporaryFolder.h"
#include "TestEnvironment.h"

namespace Tavi {
  namespace Testing {
    /**
     * The calling side of the launcher tests: the test programs "stage",
     * "relay" (which runs stage as its own child) and "linger" (which closes
     * its connection before it ends) and a program that never connects
     * ("silent") installed under
     * "$TAVIROOT/bin/", and an application object of a calling program
     * "caller" whose description lies beside it, so that relayed reports
     * reach the terminal as the caller's own.
     */
    class LaunchFixture {
      public:
        explicit LaunchFixture(const QByteArray &callerParameters, const char *argument)
            : m_argumentText(argument) {
          // A program reads the installation's version file at its start.
          QFile version(TestEnvironment::instance().taviRoot() + "/version");
          if (!version.exists() && version.open(QIODevice::WriteOnly)) {
            version.write("7.1.0\nstable\nnotes\n2024-05-06\n");
          }
          install(TAVI_TEST_PROGRAM_DIR "/stage", "stage");
          install(TAVI_TEST_PROGRAM_DIR "/stage.xml", "stage.xml");
          install(TAVI_TEST_PROGRAM_DIR "/relay", "relay");
          install(TAVI_TEST_PROGRAM_DIR "/relay.xml", "relay.xml");
          install(TAVI_TEST_PROGRAM_DIR "/linger", "linger");
          const QString silent = bin() + "/silent";
          if (!QFile::exists(silent)) {
            QFile script(silent);
            script.open(QIODevice::WriteOnly);
            script.write("#!/bin/sh\nexec sleep 20\n");
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
          }

          m_folder.writeFile("caller.xml",
                             "<application name=\"caller\"><brief>Calls</brief><groups>"
                             "<group name=\"G\">" + callerParameters + "</group></groups>"
                             "</application>");
          m_path = m_folder.filePath("caller").toLocal8Bit();
          m_argv[0] = m_path.data();
          m_argv[1] = m_argumentText.data();
          m_application.reset(new Application(m_argc, m_argv));
        }

        QString folder() const {
          return m_folder.path();
        }

      private:
        static QString bin() {
          return TestEnvironment::instance().taviRoot() + "/bin";
        }

        static void install(const QString &from, const QString &name) {
          QDir().mkpath(bin());
          if (!QFile::exists(bin() + "/" + name)) {
            QFile::copy(from, bin() + "/" + name);
          }
        }

        TemporaryFolder m_folder;
        QByteArray m_path;
        QByteArray m_argumentText;
        char *m_argv[3] = {nullptr, nullptr, nullptr};
        int m_argc = 2;
        std::unique_ptr<Application> m_application;
    };
  }
}

#endif
