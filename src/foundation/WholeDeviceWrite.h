#ifndef WholeDeviceWrite_h
#define WholeDeviceWrite_h

#include <QByteArray>

class QIODevice;

namespace Tavi {
  /**
   * Writes bytes whole into an open device. A write the device takes in part
   * is asked again for the rest, so that the write that fails is the one
   * that leaves the system's reason in the device's errorString(): a write
   * cut short by a full disk or a file size limit has none.
   */
  class WholeDeviceWrite {
    public:
      //! False, with the device's reason, once a write takes nothing.
      static bool write(QIODevice &device, const QByteArray &bytes);
  };
}

#endif
