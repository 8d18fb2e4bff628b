#ifndef AccessFileTexts_h
#define AccessFileTexts_h

#include <QString>

namespace Tavi {
  namespace Testing {
    //! The refusal of an access file that shares a Password among its general keywords.
    inline QString sharedPasswordRefusal(const QString &file) {
      return "Database access file [" + file + "] holds a Password among its general keywords, "
             "which every profile would send to the host it names; give the Password only in "
             "the profile it belongs to";
    }
  }
}

#endif
