#ifndef TaviListOptionData_h
#define TaviListOptionData_h

#include <vector>

#include <QString>

namespace Tavi {
  /**
   * One option of a list parameter. Selecting it may exclude other
   * parameters or require them.
   */
  struct TaviListOptionData {
    //! Upper-cased as read, so that entries compare against one spelling.
    QString value;
    QString brief;
    QString description;
    std::vector<QString> exclusions;
    std::vector<QString> inclusions;
  };
}

#endif
