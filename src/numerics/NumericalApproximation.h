#ifndef NumericalApproximation_h
#define NumericalApproximation_h

#include <gsl/gsl_errno.h>
#include <gsl/gsl_spline.h>

#include <map>
#include <string>
#include <vector>

#include "IException.h"

namespace Tavi {
  /**
   * One-dimensional interpolation of a tabulated function given as (x, y)
   * pairs. Six interpolation types are computed by GSL (linear, polynomial,
   * natural and periodic cubic splines, Akima and periodic Akima) and four by
   * this class (Neville's polynomial, the cubic spline with clamped end
   * derivatives, the natural cubic spline over a four-point neighbourhood and
   * the cubic Hermite spline with given first derivatives).
   *
   * The object evaluates the function inside its domain and, by the caller's
   * policy, outside it, and differentiates and integrates it. Validation and
   * the GSL interpolation are computed lazily, on first need, and kept until
   * the data or the type change.
   *
   * Every construction switches GSL's process-wide error handler off, so that
   * GSL reports errors through status codes, which this class turns into
   * exceptions.
   */
  class NumericalApproximation {
    public:
      enum InterpType {
        Linear = 0,
        Polynomial = 1,
        PolynomialNeville = 2,
        CubicNatural = 3,
        CubicClamped = 4,
        CubicPeriodic = 5,
        CubicNeighborhood = 6,
        CubicHermite = 7,
        Akima = 8,
        AkimaPeriodic = 9
      };

      enum ExtrapType {
        ThrowError = 0,
        Extrapolate = 1,
        NearestEndpoint = 2
      };

      NumericalApproximation(const InterpType &itype = CubicNatural);
      NumericalApproximation(unsigned int n, double *x, double *y,
                             const InterpType &itype = CubicNatural);
      NumericalApproximation(const std::vector<double> &x, const std::vector<double> &y,
                             const InterpType &itype = CubicNatural);
      NumericalApproximation(const NumericalApproximation &other);
      NumericalApproximation &operator=(const NumericalApproximation &other);
      virtual ~NumericalApproximation();

      std::string Name() const;
      int MinPoints();
      int MinPoints(InterpType itype);

      void AddData(double x, double y);
      void AddData(unsigned int n, double *x, double *y);
      void AddData(const std::vector<double> &x, const std::vector<double> &y);
      void SetCubicClampedEndptDeriv(double yp1, double ypn);
      void AddCubicHermiteDeriv(unsigned int n, double *fprimeOfx);
      void AddCubicHermiteDeriv(const std::vector<double> &fprimeOfx);
      void AddCubicHermiteDeriv(double fprimeOfx);

      double DomainMinimum();
      double DomainMaximum();
      bool InsideDomain(double a);
      bool Contains(double x);

      double Evaluate(double a, const ExtrapType &etype = ThrowError);
      std::vector<double> Evaluate(const std::vector<double> &a,
                                   const ExtrapType &etype = ThrowError);
      std::vector<double> PolynomialNevilleErrorEstimate();
      std::vector<double> CubicClampedSecondDerivatives();
      double EvaluateCubicHermiteFirstDeriv(double a);
      double EvaluateCubicHermiteSecDeriv(double a);

      double GslFirstDerivative(double a);
      double BackwardFirstDifference(double a, unsigned int n, double h);
      double ForwardFirstDifference(double a, unsigned int n, double h);
      double CenterFirstDifference(double a, unsigned int n, double h);

      double GslSecondDerivative(double a);
      double BackwardSecondDifference(double a, unsigned int n, double h);
      double ForwardSecondDifference(double a, unsigned int n, double h);
      double CenterSecondDifference(double a, unsigned int n, double h);

      double GslIntegral(double a, double b);
      double TrapezoidalRule(double a, double b);
      double Simpsons3PointRule(double a, double b);
      double Simpsons4PointRule(double a, double b);
      double BoolesRule(double a, double b);
      double RefineExtendedTrap(double a, double b, double s, unsigned int n);
      double RombergsMethod(double a, double b);

      void Reset();
      void Reset(InterpType itype);
      void SetInterpType(InterpType itype);

      void ValidateDataSet();
      int FindIntervalLowerIndex(double a);
      double ValueToExtrapolate(double a, const ExtrapType &etype);
      void ComputeCubicClamped();
      double EvaluateCubicClamped(double a);
      double EvaluateCubicHermite(double a);
      double EvaluatePolynomialNeville(double a);
      double EvaluateCubicNeighborhood(double a);
      std::vector<double> EvaluateCubicNeighborhood(const std::vector<double> &a,
                                                    const ExtrapType &etype);
      std::vector<double> EvaluateForIntegration(double a, double b, unsigned int n);

    protected:
      void Init(InterpType itype);
      bool GslInterpType(InterpType itype) const;
      void GslAllocation(unsigned int npoints);
      void GslDeallocation();
      const gsl_interp_type *GslFunctor(InterpType itype) const;
      void GslIntegrityCheck(int gsl_status, const char *src, int line);
      bool GslComputed() const;
      void ComputeGsl();
      void ReportException(IException::ErrorType type, const std::string &method,
                           const std::string &message, const char *filesrc, int lineno) const;

      InterpType p_type;
      std::vector<double> p_x;
      std::vector<double> p_y;
      bool p_validated;
      //! The least and greatest x, found once when the data set is validated.
      double p_domainMinimum;
      double p_domainMaximum;
      gsl_interp_accel *p_accel;
      gsl_spline *p_spline;
      bool p_endDerivsSet;
      bool p_clampedReady;
      double p_firstEndDeriv;
      double p_lastEndDeriv;
      std::vector<double> p_secondDerivs;
      std::vector<double> p_errorEstimates;
      std::vector<double> p_firstDerivs;

      using FunctorList = std::map<InterpType, const gsl_interp_type *>;
      static FunctorList p_interpFunctors;

    private:
      enum DifferenceDirection { Forward, Backward, Center };

      void discardDerivedState();
      void copyStateFrom(const NumericalApproximation &other);
      double clampToGslDomain(double a) const;
      std::string outsideDomain(double a);
      void ensureGslComputed(const std::string &failure);
      //! A gsl_spline_eval_deriv*_e: the derivative of one order at a point.
      using GslDerivativeEvaluation = int (*)(const gsl_spline *, double, gsl_interp_accel *,
                                              double *);
      double gslDerivative(double a, const std::string &method, const std::string &order,
                           GslDerivativeEvaluation evaluate);
      void checkDifferenceDomain(const std::string &label, DifferenceDirection direction,
                                 double a, unsigned int n, double h);
      std::vector<double> differenceSamples(const std::string &method,
                                            DifferenceDirection direction,
                                            const std::string &order, double a, unsigned int n,
                                            double h);
      template <typename GroupTerm>
      double compositeRule(double a, double b, unsigned int points, GroupTerm groupTerm,
                           const std::string &wrapText);
      int neighborhoodStart(double a) const;
  };
}

#endif
