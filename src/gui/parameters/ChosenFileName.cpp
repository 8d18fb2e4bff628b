#include "ChosenFileName.h"

#include <QFileInfo>

#include "CubeAttributeInput.h"
#include "CubeAttributeOutput.h"
#include "FileName.h"
#include "IException.h"

namespace Tavi {
  namespace {
    [[noreturn]] void refuse(const QString &path) {
      throw IException(IException::IoError,
                       "The path [" + path + "] cannot be used: a \"+\" starts a file name's "
                       "attributes, so it would be taken as [" + FileName(path).expanded() + "]",
                       TAVI_FILEINFO);
    }

    //! Whether the kind of attributes takes every word: it drops, or refuses, those it does not know.
    template <typename Attributes>
    bool knowsEvery(const QString &words) {
      try {
        return Attributes(FileName("+" + words)).toString().toUpper() == "+" + words.toUpper();
      }
      catch (IException &) {
        return false;
      }
    }
  }


  void ChosenFileName::requireWhole(const QString &path) {
    if (path.contains('+')) {
      refuse(path);
    }
  }


  void ChosenFileName::requireCubeName(const QString &path, bool output) {
    const int plus = path.indexOf('+');
    if (plus < 0) {
      return;
    }
    const QString words = path.mid(plus + 1);
    const bool known =
        output ? knowsEvery<CubeAttributeOutput>(words) : knowsEvery<CubeAttributeInput>(words);
    if (plus < path.lastIndexOf('/') || QFileInfo(path).exists() || !known) {
      refuse(path);
    }
  }
}
