#ifndef TaviHelperData_h
#define TaviHelperData_h

#include <QString>

namespace Tavi {
  /**
   * One helper button of a parameter: the parameter window shows it beside
   * the parameter's field and calls the program's routine named `function`.
   */
  struct TaviHelperData {
    QString name;
    QString icon;
    QString brief;
    QString description;
    QString function;
  };
}

#endif
