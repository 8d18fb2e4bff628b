#ifndef RecorderScript_h
#define RecorderScript_h

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace Tavi {
  namespace Testing {
    /**
     * A stand-in for a program that the widgets start (the help browser,
     * the cube viewer): an executable script that writes the arguments it
     * was given, one a line, into the file of its own path plus ".argv".
     * It writes a temporary file and renames it, so that the file, once
     * there, is whole.
     */
    class RecorderScript {
      public:
        explicit RecorderScript(const QString &path) : m_path(path) {
          QDir().mkpath(QFileInfo(path).absolutePath());
          QFile::remove(argvFile());
          QFile script(path);
          script.open(QIODevice::WriteOnly | QIODevice::Truncate);
          script.write("#!/bin/sh\n"
                       "for argument in \"$@\"; do printf '%s\\n' \"$argument\"; done > \"$0.argv.part\"\n"
                       "mv \"$0.argv.part\" \"$0.argv\"\n");
          script.close();
          script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }

        QString path() const {
          return m_path;
        }

        QString argvFile() const {
          return m_path + ".argv";
        }

        bool wasRun() const {
          return QFileInfo::exists(argvFile());
        }

        //! The arguments of the last run; empty before any.
        QStringList arguments() const {
          QFile file(argvFile());
          if (!file.open(QIODevice::ReadOnly)) {
            return QStringList();
          }
          QString text = QString::fromLocal8Bit(file.readAll());
          if (text.endsWith('\n')) {
            text.chop(1);
          }
          return text.split('\n');
        }

      private:
        QString m_path;
    };
  }
}

#endif
