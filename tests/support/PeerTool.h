#ifndef PeerTool_h
#define PeerTool_h

#include <cstring>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace Tavi {
  namespace Testing {
    /**
     * Runs an independent program of the system (a Debian tool or a Python
     * script with its libraries) that writes or reads a fixture, so that a
     * test compares Tavi with a writer or reader it did not make. The
     * system's own Python is named, so that a Python of the user's that
     * lacks the libraries is never picked up from the path.
     */
    struct PeerResult {
      bool ok;
      QByteArray output;
      QByteArray errors;
    };

    inline PeerResult runPeer(const QString &program, const QStringList &arguments) {
      QProcess process;
      process.start(program, arguments);
      const bool finished = process.waitForFinished(60000);
      return {finished && process.exitStatus() == QProcess::NormalExit &&
                  process.exitCode() == 0,
              process.readAllStandardOutput(), process.readAllStandardError()};
    }

    //! The little-endian doubles a peer wrote into a file (numpy's tofile of '<f8').
    inline std::vector<double> peerDoubles(const QString &path) {
      QFile file(path);
      std::vector<double> values;
      if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        values.resize(size_t(bytes.size()) / sizeof(double));
        std::memcpy(values.data(), bytes.constData(), values.size() * sizeof(double));
      }
      return values;
    }

    //! The system's Python 3 running the script with the arguments.
    inline PeerResult runPython(const QString &script, const QStringList &arguments = {}) {
      return runPeer("/usr/bin/python3", QStringList{"-c", script} + arguments);
    }
  }
}

#endif
