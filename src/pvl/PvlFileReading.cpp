#include "PvlFileReading.h"

#include <fstream>

#include "IException.h"
#include "Message.h"
#include "Pvl.h"

namespace Tavi {
  namespace PvlFileReading {
    void read(std::istream &stream, const QString &path, Pvl &label) {
      label.setFileName(path);
      try {
        stream >> label;
      }
      catch (IException &e) {
        throw IException(e, IException::UnclassifiedError,
                         "Unable to read PVL file [" + path + "]", TAVI_FILEINFO);
      }
      catch (...) {
        throw IException(IException::UnclassifiedError, "Unable to read PVL file [" + path + "]",
                         TAVI_FILEINFO);
      }
    }


    // The descriptor's entry opens the very file the descriptor holds, at
    // its start and with an offset of its own, whatever the name leads to by
    // now.
    void readOpenFile(int descriptor, const QString &path, Pvl &label) {
      std::ifstream stream("/proc/self/fd/" + std::to_string(descriptor));
      if (!stream) {
        throw IException(IException::IoError, Message::FileOpen(path), TAVI_FILEINFO);
      }
      read(stream, path, label);
    }
  }
}
