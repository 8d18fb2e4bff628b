#ifndef TaviAmlData_h
#define TaviAmlData_h

#include <vector>

#include <QString>

#include "TaviChangeData.h"
#include "TaviGroupData.h"

namespace Tavi {
  //! The whole description of one program, with the values entered for its run.
  struct TaviAmlData {
    //! Lower-cased as read: it names the program's history and log entries.
    QString name;
    QString brief;
    QString description;
    std::vector<TaviGroupData> groups;
    std::vector<QString> categories;
    std::vector<TaviChangeData> changes;
  };
}

#endif
