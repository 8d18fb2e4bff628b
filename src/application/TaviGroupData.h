#ifndef TaviGroupData_h
#define TaviGroupData_h

#include <vector>

#include <QString>

#include "TaviParameterData.h"

namespace Tavi {
  //! One named group of a program's parameters, in description order.
  struct TaviGroupData {
    QString name;
    std::vector<TaviParameterData> parameters;
  };
}

#endif
