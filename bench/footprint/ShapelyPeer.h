#ifndef ShapelyPeer_h
#define ShapelyPeer_h

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include "IException.h"

namespace Tavi {
  namespace Bench {
    /**
     * Runs a shapely script in a Python process of its own, with its input
     * and output files as arguments: the seconds it prints (timed inside
     * the script, reading its input outside its clock), and the output
     * file's lines in text.
     */
    inline double runShapely(const char *script, const QString &input, const QString &output,
                             QList<QByteArray> &lines) {
      QProcess python;
      python.start("/usr/bin/python3", {"-c", script, input, output});
      if (!python.waitForFinished(-1) || python.exitCode() != 0) {
        throw IException(IException::IoError,
                         "shapely failed: " + QString::fromLocal8Bit(python.readAllStandardError()),
                         TAVI_FILEINFO);
      }
      QFile file(output);
      file.open(QIODevice::ReadOnly);
      lines = file.readAll().split('\n');
      return python.readAllStandardOutput().trimmed().toDouble();
    }
  }
}

#endif
