/*
 * Loops over partial writes, moving on by what each one took; empty input returns true without
 * touching the device.
 */
#include "WholeDeviceWrite.h"

#include <QIODevice>

namespace Tavi {
  bool WholeDeviceWrite::write(QIODevice &device, const QByteArray &bytes) {
    for (qint64 done = 0; done < bytes.size();) {
      const qint64 step = device.write(bytes.constData() + done, bytes.size() - done);
      if (step <= 0) {
        return false;
      }
      done += step;
    }
    return true;
  }
}
