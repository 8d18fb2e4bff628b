/*
 * Evaluates a function that is linear in its coefficients: Expand turns the variables into terms,
 * and the result is the sum of each coefficient times its term. The coefficient and variable
 * counts are fixed at construction, and input of another size raises an error. The terms stay
 * stored after an evaluation and can be read back until the next expansion.
 */
#include "BasisFunction.h"

#include "IException.h"
#include "IString.h"

namespace Tavi {
  BasisFunction::BasisFunction(const QString &name, int numVars, int numCoefs)
      : p_name(name), p_numVars(numVars), p_numCoefs(numCoefs) {
  }


  BasisFunction::~BasisFunction() = default;


  /** Replaces the coefficients; the old ones stay when the size is wrong. */
  void BasisFunction::SetCoefficients(const std::vector<double> &coefs) {
    if (static_cast<int>(coefs.size()) != p_numCoefs) {
      QString msg = "Unable to set coefficients vector. The size of the given vector ["
                    + toString(static_cast<int>(coefs.size()))
                    + "] does not match number of coefficients in the basis equation ["
                    + toString(p_numCoefs) + "]";
      throw IException(IException::ProgrammerError, msg, TAVI_FILEINFO);
    }
    p_coefs = coefs;
  }


  double BasisFunction::Evaluate(const std::vector<double> &vars) {
    if (static_cast<int>(vars.size()) != p_numVars) {
      QString msg = "Unable to evaluate function for the given vector of values. "
                    "The size of the given vector ["
                    + toString(static_cast<int>(vars.size()))
                    + "] does not match number of variables in the basis equation ["
                    + toString(p_numVars) + "]";
      throw IException(IException::ProgrammerError, msg, TAVI_FILEINFO);
    }

    Expand(vars);

    // Checked only after the expansion, since the number of terms depends on what Expand produced;
    // the sum below pairs terms and coefficients by index.
    if (static_cast<int>(p_terms.size()) != p_numCoefs) {
      QString msg = "Unable to evaluate function for the given vector of values. "
                    "The number of terms in the expansion ["
                    + toString(static_cast<int>(p_terms.size()))
                    + "] does not match number of coefficients in the basis equation ["
                    + toString(p_numCoefs) + "]";
      throw IException(IException::ProgrammerError, msg, TAVI_FILEINFO);
    }

    // Coefficients {2, 3} with terms {4, 5} give 8 + 15 = 23.
    double result = 0.0;
    for (size_t i = 0; i < p_terms.size(); i++) {
      result += p_coefs[i] * p_terms[i];
    }
    return result;
  }


  // Here the variables themselves are the terms, which passes the check in Evaluate only when
  // there are as many variables as coefficients.
  void BasisFunction::Expand(const std::vector<double> &vars) {
    p_terms = vars;
  }


  int BasisFunction::CoefficientCount() const {
    return p_numCoefs;
  }


  int BasisFunction::VariableCount() const {
    return p_numVars;
  }


  QString BasisFunction::Name() const {
    return p_name;
  }


  // Belongs to the latest expansion, so it changes with every successful Evaluate; the index
  // counts from zero.
  double BasisFunction::Term(int index) const {
    return p_terms[index];
  }


  double BasisFunction::Coefficient(int index) const {
    return p_coefs[index];
  }
}
