#ifndef PdsFixture_h
#define PdsFixture_h

#include <functional>
#include <vector>

#include <QByteArray>
#include <QString>

#include "Cube.h"
#include "CubeAttributeOutput.h"
#include "IException.h"
#include "LineManager.h"
#include "PixelType.h"

namespace Tavi {
  namespace Testing {
    /**
     * An attached PDS3 product: the label text padded with blanks to whole
     * records, the data right after. "%DATA%" in the label stands for the
     * 1-based record at which the data begin.
     */
    inline QByteArray attachedProduct(QString label, int recordBytes, const QByteArray &data) {
      const int records = (label.size() + 40) / recordBytes + 1;
      label.replace("%DATA%", QString::number(records + 1));
      QByteArray bytes = label.toLatin1();
      bytes += QByteArray(records * recordBytes - bytes.size(), ' ');
      return bytes + data;
    }

    //! Every value of a cube, band after band, line after line.
    inline std::vector<double> cubeValues(const QString &path) {
      Cube cube;
      cube.open(path);
      std::vector<double> values;
      LineManager line(cube);
      for (line.first(); !line.atEnd(); line.advance()) {
        cube.read(line);
        values.insert(values.end(), line.DoubleData(), line.DoubleData() + line.size());
      }
      return values;
    }

    inline CubeAttributeOutput realCubeAttribute() {
      CubeAttributeOutput att;
      att.setPixelType(Real);
      return att;
    }

    //! The text of the error the action raises, whole chain, or empty text.
    inline QString raisedError(const std::function<void()> &action) {
      try {
        action();
      }
      catch (IException &e) {
        return e.toString(false);
      }
      return QString();
    }
  }
}

#endif
