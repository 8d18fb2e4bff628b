#ifndef CubeAttributeInput_h
#define CubeAttributeInput_h

#include <vector>

#include "CubeAttribute.h"

namespace Tavi {
  /**
   * The attributes of an input cube name: a band selection such as in.cub+3,
   * in.cub+1,3-5 or in.cub+5-2, applied as the cube's virtual bands.
   */
  class CubeAttributeInput : public CubeAttribute<CubeAttributeInput> {
    public:
      CubeAttributeInput();
      explicit CubeAttributeInput(const FileName &fileName);
      ~CubeAttributeInput();

      //! The selected bands, ranges expanded, in the order given; empty without a selection.
      std::vector<QString> bands() const;
      QString bandsString() const;
      void setBands(const std::vector<QString> &bands);

      //! Digits, commas and hyphens only.
      bool isBandRange(QString attribute) const;

      static QString toString(const std::vector<QString> &bands);
      using CubeAttribute<CubeAttributeInput>::toString;

    private:
      static QList<TestFunction> testFunctions();
  };
}

#endif
