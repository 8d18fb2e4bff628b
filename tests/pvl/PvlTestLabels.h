#ifndef PvlTestLabels_h
#define PvlTestLabels_h

#include <sstream>
#include <string>

#include <QString>

#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

// Small labels for the PVL tests, made from text or in code.
namespace PvlTestLabels {
  //! The label read from the text, as a file of that content would give it.
  inline Tavi::Pvl labelOf(const std::string &text) {
    std::stringstream stream(text);
    Tavi::Pvl label;
    stream >> label;
    return label;
  }

  //! A group holding one keyword of one value.
  inline Tavi::PvlGroup groupWith(const QString &name, const QString &keyword,
                                  const QString &value) {
    Tavi::PvlGroup group(name);
    group += Tavi::PvlKeyword(keyword, value);
    return group;
  }
}

#endif
