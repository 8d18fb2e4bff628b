#include "ChosenFileName.h"

#include <QFileInfo>

#include "CubeAttributeInput.h"
#include "CubeAttributeOutput.h"
#include "FileName.h"
#include "IException.h"

namespace Tavi {
  namespace {
    [[noreturn]] void refuse(const QString &path, const QString &why, const QString &taken) {
      throw IException(IException::IoError,
                       "The path [" + path + "] cannot be used: " + why +
                           ", so it would be taken as [" + taken + "]",
                       TAVI_FILEINFO);
    }

    [[noreturn]] void refusePlus(const QString &path) {
      refuse(path, "a \"+\" starts a file name's attributes", FileName(path).expanded());
    }

    /**
     * Refuses a path (up to its attributes) that its file name would expand
     * to another: a "$" before the name of a preference's data area or of an
     * environment variable is replaced by its value. A "$" before a name that
     * has none stays as it is, and so does the path.
     */
    void requireUnexpanded(const QString &path) {
      const int plus = path.indexOf('+');
      const QString name = plus < 0 ? path : path.left(plus);
      const QString taken = FileName(path).expanded();
      if (taken != name) {
        refuse(path, "a \"$\" starts a file name's variable", taken);
      }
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
    requireUnexpanded(path);
    if (path.contains('+')) {
      refusePlus(path);
    }
  }


  void ChosenFileName::requireCubeName(const QString &path, bool output) {
    requireUnexpanded(path);
    const int plus = path.indexOf('+');
    if (plus < 0) {
      return;
    }
    const QString words = path.mid(plus + 1);
    const bool known =
        output ? knowsEvery<CubeAttributeOutput>(words) : knowsEvery<CubeAttributeInput>(words);
    if (plus < path.lastIndexOf('/') || QFileInfo(path).exists() || !known) {
      refusePlus(path);
    }
  }
}
