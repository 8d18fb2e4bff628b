#ifndef ShapelyPeer_h
#define ShapelyPeer_h

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <vector>

#include <geos/geom/Geometry.h>
#include <geos/io/WKTWriter.h>

#include "IException.h"

namespace Tavi {
  namespace Bench {
    //! The geometries as text for a peer, one a line, every digit a double holds.
    inline void writeWkt(const std::vector<const geos::geom::Geometry *> &geometries,
                         const QString &path) {
      geos::io::WKTWriter writer;
      writer.setRoundingPrecision(17);
      writer.setTrim(true);
      QFile file(path);
      if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw IException(IException::IoError, "Cannot write [" + path + "]", TAVI_FILEINFO);
      }
      for (const geos::geom::Geometry *geometry : geometries) {
        file.write(QByteArray::fromStdString(writer.write(geometry)) + "\n");
      }
    }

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
