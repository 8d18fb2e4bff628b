#include "PvlFileReading.h"

#include <istream>

#include "DescriptorReadBuffer.h"
#include "IException.h"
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


    // Read at positions of the buffer's own, so the descriptor's offset stays
    // where its holder left it, and from the very file it holds, whatever the
    // name leads to by now.
    void readOpenFile(int descriptor, const QString &path, Pvl &label) {
      DescriptorReadBuffer held(descriptor);
      std::istream stream(&held);
      read(stream, path, label);
    }
  }
}
