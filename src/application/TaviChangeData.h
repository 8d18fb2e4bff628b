#ifndef TaviChangeData_h
#define TaviChangeData_h

#include <QString>

namespace Tavi {
  //! One entry of a program's change history: who changed it, when, and what.
  struct TaviChangeData {
    QString name;
    QString date;
    QString description;
  };
}

#endif
