#ifndef TaviParameterData_h
#define TaviParameterData_h

#include <vector>

#include <QString>

#include "CubeAttributeInput.h"
#include "CubeAttributeOutput.h"
#include "TaviHelperData.h"
#include "TaviListOptionData.h"

namespace Tavi {
  /**
   * One parameter of a program: what its description says about it (type,
   * defaults, limits, related parameters, list options, helper buttons) and
   * the values entered for the current run. Everything but `values` and the
   * two cube-attribute objects is filled once from the description and never
   * changes afterwards.
   *
   * Copies are cheap enough: records are copied only while the description
   * is read.
   */
  struct TaviParameterData {
    //! The entered values, as texts; empty means nothing was entered.
    std::vector<QString> values;
    QString name;
    QString brief;
    QString description;
    QString type;
    std::vector<QString> defaultValues;
    QString internalDefault;
    //! Kept with the description; nothing in the library reads it.
    QString count;
    std::vector<TaviListOptionData> listOptions;
    QString minimumInclusive;
    QString minimum;
    QString maximumInclusive;
    QString maximum;
    std::vector<QString> greaterThan;
    std::vector<QString> greaterThanOrEqual;
    std::vector<QString> lessThan;
    std::vector<QString> lessThanOrEqual;
    std::vector<QString> notEqual;
    //! Names of the parameters that this one excludes.
    std::vector<QString> exclusions;
    //! Names of the parameters that this one requires.
    std::vector<QString> inclusions;
    //! "TRUE" when the values must be odd.
    QString odd;
    QString filter;
    QString defaultPath;
    QString fileMode;
    //! The output-cube attributes last taken from the value (Clear resets them).
    CubeAttributeOutput outputAttribute;
    //! The input-cube attributes last taken from the value (Clear empties them).
    CubeAttributeInput inputAttribute;
    //! The pixel type offered for an output cube, as an attribute text.
    QString pixelType;
    std::vector<TaviHelperData> helpers;
  };
}

#endif
