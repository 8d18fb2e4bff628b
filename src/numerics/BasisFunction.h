#ifndef BasisFunction_h
#define BasisFunction_h

#include <QString>

#include <vector>

namespace Tavi {
  /**
   * A linear model with a named shape: a fixed number of variables, a fixed
   * number of coefficients and an expansion that turns variable values into
   * one term per coefficient. Its value is the sum of coefficient times term.
   * The least-squares solver fits the coefficients and writes them back, so
   * that the basis function evaluates the fit by itself afterwards.
   *
   * The plain expansion copies the variables into the terms, which makes a
   * plain BasisFunction a linear model over its variables.
   */
  class BasisFunction {
    public:
      BasisFunction(const QString &name, int numVars, int numCoefs);
      virtual ~BasisFunction();

      void SetCoefficients(const std::vector<double> &coefs);
      double Evaluate(const std::vector<double> &vars);
      virtual void Expand(const std::vector<double> &vars);

      int CoefficientCount() const;
      int VariableCount() const;
      QString Name() const;
      double Term(int index) const;
      double Coefficient(int index) const;

    protected:
      QString p_name;
      int p_numVars;
      int p_numCoefs;
      std::vector<double> p_coefs;
      std::vector<double> p_terms;
  };
}

#endif
