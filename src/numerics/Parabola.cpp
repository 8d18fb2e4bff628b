/*
 * Evaluates the terms 1, x and x² of a one-variable quadratic into the inherited term list,
 * refusing any variable count other than the expected one.
 */
#include "Parabola.h"

#include "IException.h"
#include "IString.h"

namespace Tavi {
  Parabola::Parabola(const QString &name) : BasisFunction(name, 1, 3) {
  }


  Parabola::~Parabola() = default;


  void Parabola::Expand(const std::vector<double> &vars) {
    if (static_cast<int>(vars.size()) != p_numVars) {
      QString msg = "Number of variables given (" + toString(static_cast<int>(vars.size()))
                    + ") does not match expected (" + toString(p_numVars) + ")!";
      throw IException(IException::ProgrammerError, msg, TAVI_FILEINFO);
    }
    double x = vars[0];
    // Without this, repeated calls would pile up terms beyond the three.
    p_terms.clear();
    p_terms.push_back(1.0);
    p_terms.push_back(x);
    p_terms.push_back(x * x);
  }
}
