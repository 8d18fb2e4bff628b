/*
 * Interpolates a curve through (x, y) points and evaluates, differentiates and integrates it.
 * Points are only stored when they arrive; validation and the spline follow at the first use that
 * needs them, often inside a mere question about the domain. GSL's types run through p_spline and
 * p_accel, while the other four are computed here from p_x and p_y. Adding points or changing the
 * type discards what was derived, so the end derivatives of a clamped spline must be set after the
 * last point. Errors are wrapped with the name of the method they pass through and thrown on.
 */
#include "NumericalApproximation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "IString.h"

namespace Tavi {
  // One table serves all objects: Init() fills it once, and GslFunctor() afterwards only looks
  // types up in it.
  NumericalApproximation::FunctorList NumericalApproximation::p_interpFunctors;

  namespace {
    //! The absolute tolerance of the domain tests: the double machine epsilon.
    const double DomainTolerance = std::numeric_limits<double>::epsilon();

    //! End derivatives above this ask for a natural end of the clamped spline.
    const double NaturalEndThreshold = 0.99e30;

    std::string text(double value) {
      return toString(value, 14).toStdString();
    }

    std::string text(int value) {
      return toString(value).toStdString();
    }

    std::string text(unsigned int value) {
      return toString(static_cast<int>(value)).toStdString();
    }

    // Keeps the error type of the caught exception, so a UserError raised deep down still arrives
    // as a UserError. File and line belong to the place that wraps, because TAVI_FILEINFO is
    // expanded there.
    IException wrapped(const IException &caught, const std::string &message,
                       const char *file, int line) {
      return IException(caught, caught.errorType(), message, file, line);
    }
  }


  NumericalApproximation::NumericalApproximation(const InterpType &itype) {
    try {
      Init(itype);
    }
    catch (IException &e) {
      throw wrapped(e, "NumericalApproximation() - Unable to construct NumericalApproximation object",
                    TAVI_FILEINFO);
    }
    // There is no data to check yet, so validation waits for the first use. The two limits carry
    // no meaning until ValidateDataSet() fills them and sets the flag.
    p_validated = false;
    p_domainMinimum = 0.0;
    p_domainMaximum = 0.0;
  }


  // Validates at once, unlike the constructor without data, so a bad point set fails here and not
  // at the first evaluation. A GSL spline is still built only on first use.
  NumericalApproximation::NumericalApproximation(unsigned int n, double *x, double *y,
                                                 const InterpType &itype) {
    try {
      Init(itype);
      AddData(n, x, y);
      ValidateDataSet();
    }
    catch (IException &e) {
      // The destructor does not run for an object whose constructor throws, so GSL memory has to
      // be given back here. Init() nulls both pointers before it calls anything that raises an
      // IException, which makes this call valid wherever the failure occurred.
      GslDeallocation();
      throw wrapped(e, "NumericalApproximation() - Unable to construct object using the given "
                    "arrays, size and interpolation type", TAVI_FILEINFO);
    }
  }


  NumericalApproximation::NumericalApproximation(const std::vector<double> &x,
                                                 const std::vector<double> &y,
                                                 const InterpType &itype) {
    try {
      Init(itype);
      AddData(x, y);
      ValidateDataSet();
    }
    catch (IException &e) {
      GslDeallocation();
      throw wrapped(e, "NumericalApproximation() - Unable to construct an object using the given "
                    "vectors and interpolation type", TAVI_FILEINFO);
    }
  }


  /** A copy starts without GSL objects and builds its own on first use. */
  NumericalApproximation::NumericalApproximation(const NumericalApproximation &other) {
    try {
      // Init() has to come first, as it nulls the GSL pointers and sets the type. copyStateFrom()
      // does not touch the pointers, so two objects never free the same spline.
      Init(other.p_type);
      copyStateFrom(other);
    }
    catch (IException &e) {
      throw wrapped(e, "NumericalApproximation() - Unable to copy the given object", TAVI_FILEINFO);
    }
  }


  NumericalApproximation &NumericalApproximation::operator=(const NumericalApproximation &other) {
    // Self-assignment must leave early: SetInterpType() empties the derived state and the Hermite
    // derivatives, and copyStateFrom() would then copy the emptied fields onto themselves.
    if (&other == this) {
      return *this;
    }
    try {
      GslDeallocation();
      // Runs before the copy because it clears fields that the copy then fills, such as the
      // validated flag and the Hermite derivatives. In the other order the assigned object would
      // lose them.
      SetInterpType(other.p_type);
      copyStateFrom(other);
    }
    catch (IException &e) {
      throw wrapped(e, "operator=() - Unable to copy the given object", TAVI_FILEINFO);
    }
    return *this;
  }


  NumericalApproximation::~NumericalApproximation() {
    GslDeallocation();
  }


  std::string NumericalApproximation::Name() const {
    switch (p_type) {
      case PolynomialNeville:
        return "polynomial-Neville's";
      case CubicClamped:
        return "cspline-clamped";
      case CubicNeighborhood:
        return "cspline-neighborhood";
      case CubicHermite:
        return "cspline-Hermite";
      default:
        break;
    }
    try {
      std::string name = GslFunctor(p_type)->name;
      // GSL calls its natural spline plain cspline, so the suffix sets it apart from the periodic
      // one and from the types computed in this class whose names begin the same way.
      if (p_type == CubicNatural) {
        name += "-natural";
      }
      return name;
    }
    catch (IException &e) {
      throw wrapped(e, "Name() - GSL interpolation type not found", TAVI_FILEINFO);
    }
  }


  // The point count that ValidateDataSet() insists on. The types computed in this class have fixed
  // minimums: four for the neighborhood type, whose local spline takes four points, and two for
  // Hermite, which needs one interval. For GSL's types the library's own min_size decides.
  int NumericalApproximation::MinPoints() {
    switch (p_type) {
      case PolynomialNeville:
      case CubicClamped:
        return 3;
      case CubicNeighborhood:
        return 4;
      case CubicHermite:
        return 2;
      default:
        break;
    }
    try {
      return static_cast<int>(GslFunctor(p_type)->min_size);
    }
    catch (IException &e) {
      throw wrapped(e, "MinPoints() - GSL interpolation not found", TAVI_FILEINFO);
    }
  }


  int NumericalApproximation::MinPoints(InterpType itype) {
    switch (itype) {
      case PolynomialNeville:
      case CubicClamped:
        return 3;
      case CubicNeighborhood:
        return 4;
      case CubicHermite:
        return 2;
      default:
        break;
    }
    if (!GslInterpType(itype)) {
      throw IException(IException::ProgrammerError,
                       "MinPoints() - Invalid argument. Unknown interpolation type: "
                       + text(static_cast<int>(itype)), TAVI_FILEINFO);
    }
    try {
      return static_cast<int>(GslFunctor(itype)->min_size);
    }
    catch (IException &e) {
      throw wrapped(e, "MinPoints() - GSL interpolation type not found", TAVI_FILEINFO);
    }
  }


  // Order and uniqueness are not tested here; ValidateDataSet() does that at the next use. End
  // derivatives of a clamped spline are dropped and must be given again, while Hermite derivatives
  // stay.
  void NumericalApproximation::AddData(double x, double y) {
    p_x.push_back(x);
    p_y.push_back(y);
    discardDerivedState();
  }


  void NumericalApproximation::AddData(unsigned int n, double *x, double *y) {
    for (unsigned int i = 0; i < n; i++) {
      p_x.push_back(x[i]);
      p_y.push_back(y[i]);
    }
    discardDerivedState();
  }


  void NumericalApproximation::AddData(const std::vector<double> &x, const std::vector<double> &y) {
    // Refused before either vector grows, since p_x[i] and p_y[i] are paired by index everywhere
    // and one extra value would shift all later pairs.
    if (x.size() != y.size()) {
      ReportException(IException::ProgrammerError, "AddData()",
                      "Invalid arguments. The sizes of the input vectors do not match",
                      TAVI_FILEINFO);
    }
    if (p_x.empty()) {
      p_x = x;
      p_y = y;
    }
    else {
      p_x.insert(p_x.end(), x.begin(), x.end());
      p_y.insert(p_y.end(), y.begin(), y.end());
    }
    discardDerivedState();
  }


  /**
   * Gives the clamped spline its end derivatives. A value above 0.99e30
   * asks for a natural end (zero second derivative); callers pass 1e30.
   */
  void NumericalApproximation::SetCubicClampedEndptDeriv(double yp1, double ypn) {
    // Has to follow the last AddData(), which clears p_endDerivsSet; ComputeCubicClamped() refuses
    // to run without that flag. The two ends are independent: yp1 = 1e30 with ypn = 0 gives a
    // natural start and a level end.
    if (p_type != CubicClamped) {
      ReportException(IException::ProgrammerError, "SetCubicClampedEndptDeriv()",
                      "This method is only valid for cspline-clamped interpolation, may not be "
                      "used for " + Name() + " interpolation", TAVI_FILEINFO);
    }
    p_firstEndDeriv = yp1;
    p_lastEndDeriv = ypn;
    p_endDerivsSet = true;
  }


  void NumericalApproximation::AddCubicHermiteDeriv(unsigned int n, double *fprimeOfx) {
    if (p_type != CubicHermite) {
      ReportException(IException::ProgrammerError, "SetCubicHermiteDeriv()",
                      "This method is only valid for cspline-Hermite interpolation, may not be "
                      "used for " + Name() + " interpolation", TAVI_FILEINFO);
    }
    // Derivatives belong to points by index and are appended. They may arrive before or after
    // their points, as long as both counts agree when the curve is evaluated.
    p_firstDerivs.insert(p_firstDerivs.end(), fprimeOfx, fprimeOfx + n);
  }


  void NumericalApproximation::AddCubicHermiteDeriv(const std::vector<double> &fprimeOfx) {
    if (p_type != CubicHermite) {
      ReportException(IException::ProgrammerError, "SetCubicHermiteDeriv()",
                      "This method is only valid for cspline-Hermite interpolation, may not be "
                      "used for " + Name() + " interpolation", TAVI_FILEINFO);
    }
    if (p_firstDerivs.empty()) {
      p_firstDerivs = fprimeOfx;
    }
    else {
      p_firstDerivs.insert(p_firstDerivs.end(), fprimeOfx.begin(), fprimeOfx.end());
    }
  }


  void NumericalApproximation::AddCubicHermiteDeriv(double fprimeOfx) {
    if (p_type != CubicHermite) {
      ReportException(IException::ProgrammerError, "SetCubicHermiteDeriv()",
                      "This method is only valid for cspline-Hermite interpolation, may not be "
                      "used for " + Name() + " interpolation", TAVI_FILEINFO);
    }
    p_firstDerivs.push_back(fprimeOfx);
  }


  // The question itself triggers the work: GSL types build their spline, the others validate the
  // data and cache its extremes. Callers rely on this side effect, because after a domain test
  // p_spline exists or p_validated is set.
  double NumericalApproximation::DomainMinimum() {
    try {
      if (GslInterpType(p_type)) {
        ComputeGsl();
        return p_spline->interp->xmin;
      }
      if (!p_validated) {
        ValidateDataSet();
      }
      return p_domainMinimum;
    }
    catch (IException &e) {
      throw wrapped(e, "DomainMinimum() - Unable to calculate the domain minimum for the data set",
                    TAVI_FILEINFO);
    }
  }


  double NumericalApproximation::DomainMaximum() {
    try {
      if (GslInterpType(p_type)) {
        ComputeGsl();
        return p_spline->interp->xmax;
      }
      if (!p_validated) {
        ValidateDataSet();
      }
      return p_domainMaximum;
    }
    catch (IException &e) {
      throw wrapped(e, "DomainMaximum() - Unable to calculate the domain maximum for the data set",
                    TAVI_FILEINFO);
    }
  }


  /** Inside the domain, with an absolute tolerance of the machine epsilon. */
  bool NumericalApproximation::InsideDomain(double a) {
    try {
      // The tolerance is about 2.2e-16 and absolute. With a domain that starts at 0, a = -1e-16
      // still counts as inside; at a = 1000 the sum rounds back to 1000 and the test is an exact
      // comparison.
      if (DomainMinimum() > a + DomainTolerance) {
        return false;
      }
      return !(a - DomainTolerance > DomainMaximum());
    }
    catch (IException &e) {
      throw wrapped(e, "InsideDomain() - Unable to compute domain boundaries", TAVI_FILEINFO);
    }
  }


  /** Whether x is one of the x values; meaningful for ascending data only. */
  bool NumericalApproximation::Contains(double x) {
    // Looks for an exactly equal value, without the tolerance of InsideDomain(), and reads the
    // points as stored, without validating them.
    return std::binary_search(p_x.begin(), p_x.end(), x);
  }


  double NumericalApproximation::Evaluate(double a, const ExtrapType &etype) {
    try {
      // Settles the argument before the type matters: inside the domain it stays, outside etype
      // decides, which may throw. The domain test has also validated the data or built the GSL
      // spline by the time a branch below runs.
      double x = InsideDomain(a) ? a : ValueToExtrapolate(a, etype);

      switch (p_type) {
        case CubicNeighborhood:
          return EvaluateCubicNeighborhood(x);
        case PolynomialNeville:
          // A single evaluation leaves exactly one estimate behind, which RombergsMethod() reads
          // at index 0.
          p_errorEstimates.clear();
          return EvaluatePolynomialNeville(x);
        case CubicClamped:
          if (!p_clampedReady) {
            ComputeCubicClamped();
          }
          return EvaluateCubicClamped(x);
        case CubicHermite:
          return EvaluateCubicHermite(x);
        default:
          break;
      }

      if (!GslComputed()) {
        ComputeGsl();
      }
      double result;
      // GSL remembers the interval it found last in p_accel to speed up the next search, so
      // evaluating writes to this object although it looks like a pure query.
      GslIntegrityCheck(gsl_spline_eval_e(p_spline, clampToGslDomain(x), p_accel, &result),
                        TAVI_FILEINFO);
      return result;
    }
    catch (IException &e) {
      throw wrapped(e, "Evaluate() - Unable to evaluate the function at the point a = " + text(a),
                    TAVI_FILEINFO);
    }
  }


  std::vector<double> NumericalApproximation::Evaluate(const std::vector<double> &a,
                                                       const ExtrapType &etype) {
    try {
      // Taken as a whole so that successive arguments with the same four neighbours can share one
      // local spline.
      if (p_type == CubicNeighborhood) {
        return EvaluateCubicNeighborhood(a, etype);
      }

      std::vector<double> result;
      result.reserve(a.size());
      if (p_type == PolynomialNeville) {
        // One error estimate per argument, in order.
        p_errorEstimates.clear();
        for (double value : a) {
          double x = InsideDomain(value) ? value : ValueToExtrapolate(value, etype);
          // Calls the tableau directly, because Evaluate() for a single value would clear the
          // estimates gathered so far.
          result.push_back(EvaluatePolynomialNeville(x));
        }
        return result;
      }

      for (double value : a) {
        result.push_back(Evaluate(value, etype));
      }
      return result;
    }
    catch (IException &e) {
      throw wrapped(e, "Evaluate() - Unable to evaluate the function at the given vector of points",
                    TAVI_FILEINFO);
    }
  }


  std::vector<double> NumericalApproximation::PolynomialNevilleErrorEstimate() {
    if (p_type != PolynomialNeville) {
      ReportException(IException::ProgrammerError, "PolynomialNevilleErrorEstimate()",
                      "This method is only valid for polynomial-Neville's, may not be used for "
                      + Name() + " interpolation", TAVI_FILEINFO);
    }
    // The estimates are empty again after new points or a change of type too, since
    // discardDerivedState() clears them.
    if (p_errorEstimates.empty()) {
      ReportException(IException::ProgrammerError, "PolynomialNevilleErrorEstimate()",
                      "Error not calculated. This method only valid after Evaluate() has been called",
                      TAVI_FILEINFO);
    }
    return p_errorEstimates;
  }


  std::vector<double> NumericalApproximation::CubicClampedSecondDerivatives() {
    try {
      if (p_type != CubicClamped) {
        ReportException(IException::ProgrammerError, "CubicClampedSecondDerivatives()",
                        "This method is only valid for cspline-clamped interpolation type may not "
                        "be used for " + Name() + " interpolation", TAVI_FILEINFO);
      }
      if (!p_clampedReady) {
        ComputeCubicClamped();
      }
      return p_secondDerivs;
    }
    catch (IException &e) {
      throw wrapped(e, "CubicClampedSecondDerivatives() - Unable to compute clamped cubic spline "
                    "interpolation", TAVI_FILEINFO);
    }
  }


  double NumericalApproximation::EvaluateCubicHermiteFirstDeriv(double a) {
    if (p_type != CubicHermite) {
      ReportException(IException::UserError, "EvaluateCubicHermiteFirstDeriv()",
                      "This method is only valid for cspline-Hermite interpolation, may not be "
                      "used for " + Name() + " interpolation", TAVI_FILEINFO);
    }
    // One derivative per point is required, as the formula reads p_firstDerivs at i and i + 1 with
    // indices that were found in p_x.
    if (p_firstDerivs.size() != p_x.size()) {
      ReportException(IException::UserError, "EvaluateCubicHermiteFirstDeriv()",
                      "Invalid arguments. The size of the first derivative vector does not match "
                      "the number of (x,y) data points.", TAVI_FILEINFO);
    }
    int i = FindIntervalLowerIndex(a);
    // On a data point the given derivative is returned as it is, without the rounding of the
    // formula.
    if (a == p_x[i]) {
      return p_firstDerivs[i];
    }
    if (a == p_x[i + 1]) {
      return p_firstDerivs[i + 1];
    }
    double h = p_x[i + 1] - p_x[i];
    double t = (a - p_x[i]) / h;
    // The Hermite cubic differentiated by t, then divided by h because t grows by 1/h per unit of
    // a. For the points (0, 0) and (1, 1) with both derivatives 0, a = 0.5 gives t = 0.5 and (3 -
    // 1.5) * 1 = 1.5.
    return ((6 * t * t - 6 * t) * p_y[i]
            + (3 * t * t - 4 * t + 1) * h * p_firstDerivs[i]
            + (6 * t - 6 * t * t) * p_y[i + 1]
            + (3 * t * t - 2 * t) * h * p_firstDerivs[i + 1]) / h;
  }


  double NumericalApproximation::EvaluateCubicHermiteSecDeriv(double a) {
    if (p_type != CubicHermite) {
      ReportException(IException::UserError, "EvaluateCubicHermiteSecDeriv()",
                      "This method is only valid for cspline-Hermite interpolation, may not be "
                      "used for " + Name() + " interpolation", TAVI_FILEINFO);
    }
    if (p_firstDerivs.size() != p_x.size()) {
      ReportException(IException::UserError, "EvaluateCubicHermiteSecDeriv()",
                      "Invalid arguments. The size of the first derivative vector does not match "
                      "the number of (x,y) data points.", TAVI_FILEINFO);
    }
    // The second derivative may jump at a data point. There the interval that starts at the point
    // is used, except at the last point, which can only take the interval that ends there.
    int i = FindIntervalLowerIndex(a);
    double h = p_x[i + 1] - p_x[i];
    double t = (a - p_x[i]) / h;
    // Differentiated twice by t, hence the division by h squared. For the points (0, 0) and (1, 1)
    // with both derivatives 0 the result runs from 6 at a = 0 to -6 at a = 1.
    return ((12 * t - 6) * p_y[i]
            + (6 * t - 4) * h * p_firstDerivs[i]
            + (6 - 12 * t) * p_y[i + 1]
            + (6 * t - 2) * h * p_firstDerivs[i + 1]) / (h * h);
  }


  double NumericalApproximation::GslFirstDerivative(double a) {
    return gslDerivative(a, "GslFirstDerivative()", "first", gsl_spline_eval_deriv_e);
  }


  double NumericalApproximation::GslSecondDerivative(double a) {
    return gslDerivative(a, "GslSecondDerivative()", "second", gsl_spline_eval_deriv2_e);
  }


  //! The two GSL derivatives differ only in their names and in the evaluation they call.
  double NumericalApproximation::gslDerivative(double a, const std::string &method,
                                               const std::string &order,
                                               GslDerivativeEvaluation evaluate) {
    const std::string failure = method + " - Unable to compute the " + order
                                + " derivative at a = " + text(a);
    // Builds the spline if there is none yet. Types that are not GSL's are turned away here too,
    // because GslComputed() throws for them.
    ensureGslComputed(failure + " using the GSL interpolation");
    // No extrapolation choice is offered for derivatives: a point outside the domain is an error.
    if (!InsideDomain(a)) {
      ReportException(IException::ProgrammerError, method, outsideDomain(a), TAVI_FILEINFO);
    }
    try {
      double value;
      GslIntegrityCheck(evaluate(p_spline, clampToGslDomain(a), p_accel, &value), TAVI_FILEINFO);
      return value;
    }
    catch (IException &e) {
      throw wrapped(e, failure + ". GSL integrity check failed", TAVI_FILEINFO);
    }
  }


  double NumericalApproximation::GslIntegral(double a, double b) {
    std::string interval = "(" + text(a) + ", " + text(b) + ")";
    ensureGslComputed("GslIntegral() - Unable to compute the integral on the interval (a,b) = "
                      + interval + " using the GSL interpolation");
    // GSL answers reversed limits with NaN and its domain status, which GslIntegrityCheck() lets
    // pass, so they have to be stopped here. Equal limits go through and give 0.
    if (a > b) {
      ReportException(IException::ProgrammerError, "GslIntegral()",
                      "Invalid interval entered: [a,b] = [" + text(a) + ", " + text(b) + "]",
                      TAVI_FILEINFO);
    }
    if (!InsideDomain(a) || !InsideDomain(b)) {
      ReportException(IException::ProgrammerError, "GslIntegral()",
                      "Invalid arguments. Interval entered [" + text(a) + ", " + text(b)
                      + "] is not contained within domain [" + text(DomainMinimum()) + ", "
                      + text(DomainMaximum()) + "]", TAVI_FILEINFO);
    }
    try {
      double value;
      GslIntegrityCheck(gsl_spline_eval_integ_e(p_spline, clampToGslDomain(a), clampToGslDomain(b),
                                                p_accel, &value), TAVI_FILEINFO);
      return value;
    }
    catch (IException &e) {
      throw wrapped(e, "GslIntegral() - Unable to compute the integral on the interval (a,b) = "
                    + interval + ". GSL integrity check failed", TAVI_FILEINFO);
    }
  }


  void NumericalApproximation::checkDifferenceDomain(const std::string &label,
                                                     DifferenceDirection direction, double a,
                                                     unsigned int n, double h) {
    if (!InsideDomain(a)) {
      ReportException(IException::ProgrammerError, label,
                      outsideDomain(a), TAVI_FILEINFO);
    }

    // The distance from a to the far sample of a one-sided formula. For n = 3 and h = 0.5 it is 1,
    // so a forward difference at a = 2 needs a domain that extends to 3.
    double reach = (n - 1.0) * h;
    switch (direction) {
      case Forward:
        if (!InsideDomain(a + reach)) {
          ReportException(IException::ProgrammerError, label,
                          "Formula steps outside of domain. For " + text(n)
                          + "-point forward difference, a+(n-1)h = " + text(a + reach)
                          + " is greater than domain max = " + text(DomainMaximum())
                          + ".  Try backward difference or use smaller value for h or n",
                          TAVI_FILEINFO);
        }
        break;
      case Backward:
        if (!InsideDomain(a - reach)) {
          ReportException(IException::ProgrammerError, label,
                          "Formula steps outside of domain. For " + text(n)
                          + "-point backward difference, a-(n-1)h = " + text(a - reach)
                          + " is smaller than domain min = " + text(DomainMinimum())
                          + ".  Try forward difference or use smaller value for h or n",
                          TAVI_FILEINFO);
        }
        break;
      case Center:
        if (!InsideDomain(a - reach) || !InsideDomain(a + reach)) {
          ReportException(IException::ProgrammerError, label,
                          "Formula steps outside of domain. For " + text(n)
                          + "-point center difference, a-(n-1)h = " + text(a - reach)
                          + " or a+(n-1)h = " + text(a + reach) + " is out of domain = ["
                          + text(DomainMinimum()) + ", " + text(DomainMaximum())
                          + "].  Use smaller value for h or n", TAVI_FILEINFO);
        }
        break;
    }
  }


  /**
   * The samples a difference formula needs, after checking that they lie in
   * the domain; a failure to evaluate one names the formula and its arguments.
   */
  std::vector<double> NumericalApproximation::differenceSamples(const std::string &method,
                                                                DifferenceDirection direction,
                                                                const std::string &order,
                                                                double a, unsigned int n,
                                                                double h) {
    // Tested ahead of the sampling so that the message can name the formula, the end that was
    // passed and a way out, instead of a bare failure of Evaluate() at some inner point.
    checkDifferenceDomain(method, direction, a, n, h);
    if (!p_validated) {
      ValidateDataSet();
    }
    // Shifts the sample indices so that, for a positive h, the samples ascend in x in all three
    // directions. For n = 5 the first index is 0 forward, -4 backward and -2 centered, which puts
    // the value at a itself into f[0], f[4] or f[2].
    int offset = 0;
    if (direction == Backward) {
      offset = -static_cast<int>(n - 1);
    }
    else if (direction == Center) {
      offset = -static_cast<int>((n - 1) / 2);
    }

    std::vector<double> samples;
    try {
      for (unsigned int i = 0; i < n; i++) {
        // Each position is computed from a, so rounding does not add up over the steps. ThrowError
        // matters: an end value used in place of an outside one would falsify the difference
        // unnoticed.
        samples.push_back(Evaluate(a + (static_cast<int>(i) + offset) * h, ThrowError));
      }
    }
    catch (IException &e) {
      const char *directionName = direction == Forward    ? "forward"
                                  : direction == Backward ? "backward"
                                                          : "center";
      throw wrapped(e, method + " - Unable to calculate " + directionName + " " + order
                    + " difference for (a, n, h) = (" + text(a) + ", " + text(n) + ", " + text(h)
                    + ")", TAVI_FILEINFO);
    }
    return samples;
  }


  double NumericalApproximation::ForwardFirstDifference(double a, unsigned int n, double h) {
    std::vector<double> f =
        differenceSamples("ForwardFirstDifference()", Forward, "first", a, n, h);
    // An n without a formula is refused only after the samples were taken, so a domain error for
    // the same call is reported first.
    switch (n) {
      case 2:
        return (f[1] - f[0]) / h;
      case 3:
        // Exact for a parabola: on the curve y = x * x with a = 1 and h = 0.5 the samples are 1,
        // 2.25 and 4, and (-3 + 9 - 4) / 1 gives the slope 2.
        return (-3 * f[0] + 4 * f[1] - f[2]) / (2 * h);
      default:
        throw IException(IException::ProgrammerError,
                         "ForwardFirstDifference() - Invalid argument. There is no " + text(n)
                         + "-point forward difference formula in use", TAVI_FILEINFO);
    }
  }


  double NumericalApproximation::BackwardFirstDifference(double a, unsigned int n, double h) {
    std::vector<double> f =
        differenceSamples("BackwardFirstDifference()", Backward, "first", a, n, h);
    switch (n) {
      case 2:
        return (f[1] - f[0]) / h;
      case 3:
        // The forward formula mirrored, with f[2] as the value at a. On y = x * x with a = 1 and h
        // = 0.5 the samples are 0, 0.25 and 1, and (3 - 1 + 0) / 1 gives 2.
        return (3 * f[2] - 4 * f[1] + f[0]) / (2 * h);
      default:
        throw IException(IException::ProgrammerError,
                         "BackwardFirstDifference() - Invalid argument. There is no " + text(n)
                         + "-point backward difference formula in use", TAVI_FILEINFO);
    }
  }


  double NumericalApproximation::CenterFirstDifference(double a, unsigned int n, double h) {
    std::vector<double> f = differenceSamples("CenterFirstDifference()", Center, "first", a, n, h);
    switch (n) {
      case 3:
        // The value at a, f[1], has weight 0 here, as f[2] has in the five-point formula below.
        return (f[2] - f[0]) / (2 * h);
      case 5:
        return (f[0] - 8 * f[1] + 8 * f[3] - f[4]) / (12 * h);
      default:
        throw IException(IException::ProgrammerError,
                         "CenterFirstDifference() - Invalid argument. There is no " + text(n)
                         + "-point center difference formula in use", TAVI_FILEINFO);
    }
  }


  double NumericalApproximation::ForwardSecondDifference(double a, unsigned int n, double h) {
    std::vector<double> f =
        differenceSamples("ForwardSecondDifference()", Forward, "second", a, n, h);
    if (n == 3) {
      // The three directions share these weights and differ only in where the samples lie. On y =
      // x * x with a = 1 and h = 0.5 this is (1 - 4.5 + 4) / 0.25 = 2.
      return (f[0] - 2 * f[1] + f[2]) / (h * h);
    }
    throw IException(IException::ProgrammerError,
                     "ForwardSecondDifference() - Invalid argument. There is no " + text(n)
                     + "-point forward second difference formula in use", TAVI_FILEINFO);
  }


  double NumericalApproximation::BackwardSecondDifference(double a, unsigned int n, double h) {
    std::vector<double> f =
        differenceSamples("BackwardSecondDifference()", Backward, "second", a, n, h);
    if (n == 3) {
      return (f[0] - 2 * f[1] + f[2]) / (h * h);
    }
    throw IException(IException::ProgrammerError,
                     "BackwardSecondDifference() - Invalid argument. There is no " + text(n)
                     + "-point backward second difference formula in use", TAVI_FILEINFO);
  }


  double NumericalApproximation::CenterSecondDifference(double a, unsigned int n, double h) {
    std::vector<double> f =
        differenceSamples("CenterSecondDifference()", Center, "second", a, n, h);
    switch (n) {
      case 3:
        return (f[0] - 2 * f[1] + f[2]) / (h * h);
      case 5:
        // The weights -1, 16, -30, 16 and -1 add up to 0, so a constant curve gives 0 whatever its
        // height; a changed weight must keep that sum.
        return (-f[0] + 16 * f[1] - 30 * f[2] + 16 * f[3] - f[4]) / (12 * h * h);
      default:
        throw IException(IException::ProgrammerError,
                         "CenterSecondDifference() - Invalid argument. There is no " + text(n)
                         + "-point center second difference formula in use", TAVI_FILEINFO);
    }
  }


  /**
   * Sums a composite Newton-Cotes rule over consecutive groups of
   * points - 1 intervals of the equally spaced samples.
   */
  template <typename GroupTerm>
  double NumericalApproximation::compositeRule(double a, double b, unsigned int points,
                                               GroupTerm groupTerm, const std::string &wrapText) {
    std::vector<double> f;
    try {
      f = EvaluateForIntegration(a, b, points);
    }
    catch (IException &e) {
      throw wrapped(e, wrapText, TAVI_FILEINFO);
    }
    // EvaluateForIntegration() appends the step behind the samples. It has to be taken off before
    // the loop, or it would be summed as one more function value.
    double h = f.back();
    f.pop_back();

    double sum = 0.0;
    // Neighbouring groups share an end sample, so j advances by points - 1. Seven samples under
    // the 4-point rule give groups at j = 0 and j = 3; at j = 6 the test 6 + 3 < 7 fails and the
    // loop ends.
    for (size_t j = 0; j + points - 1 < f.size(); j += points - 1) {
      sum += groupTerm(&f[j], h);
    }
    return sum;
  }


  double NumericalApproximation::TrapezoidalRule(double a, double b) {
    return compositeRule(a, b, 2,
                         [](const double *f, double h) { return (f[0] + f[1]) * h * 0.5; },
                         "TrapezoidalRule() - Unable to calculate the integral on the interval "
                         "(a,b) = (" + text(a) + ", " + text(b) + ") using the trapeziodal rule");
  }


  double NumericalApproximation::Simpsons3PointRule(double a, double b) {
    return compositeRule(a, b, 3,
                         [](const double *f, double h) {
                           return (f[0] + 4 * f[1] + f[2]) * h / 3;
                         },
                         "Simpsons3PointRule() - Unable to calculate the integral on the interval "
                         "(a,b) = (" + text(a) + ", " + text(b) + ") using Simpson's 3 point rule");
  }


  double NumericalApproximation::Simpsons4PointRule(double a, double b) {
    return compositeRule(a, b, 4,
                         [](const double *f, double h) {
                           // The weights 1, 3, 3 and 1 add up to 8, and 8 * 3 * 0.125 = 3 matches
                           // the three steps a group spans, so a constant is integrated exactly.
                           return (f[0] + 3 * f[1] + 3 * f[2] + f[3]) * h * 3 * 0.125;
                         },
                         "Simpsons4PointRule() - Unable to calculate the integral on the interval "
                         "(a,b) = (" + text(a) + ", " + text(b) + ") using Simpson's 4 point rule");
  }


  double NumericalApproximation::BoolesRule(double a, double b) {
    return compositeRule(a, b, 5,
                         [](const double *f, double h) {
                           // The same check holds here: the weights add up to 90, and 90 * 2 / 45
                           // = 4 steps.
                           return (7 * f[0] + 32 * f[1] + 12 * f[2] + 32 * f[3] + 7 * f[4])
                                  * h * 2 / 45;
                         },
                         "BoolesRule() - Unable to calculate the integral on the interval (a,b) = ("
                         + text(a) + ", " + text(b) + ") using Boole's rule");
  }


  /**
   * The n-th stage of the extended trapezoidal rule, given the value s of
   * stage n - 1; stage n has 2^(n-1) intervals.
   */
  double NumericalApproximation::RefineExtendedTrap(double a, double b, double s, unsigned int n) {
    try {
      // Types for which Evaluate() refuses to extrapolate take the value of the nearest end
      // instead; the others continue their own formula. The limits are not tested against the
      // domain, so parts beyond it are integrated on these terms.
      ExtrapType extrap = (GslInterpType(p_type) || p_type == CubicNeighborhood)
                          ? NearestEndpoint : Extrapolate;
      if (n == 1) {
        return 0.5 * (b - a) * (Evaluate(a, extrap) + Evaluate(b, extrap));
      }

      // The new samples are the midpoints of the intervals of the stage before. For n = 3 on [0,
      // 1] there are 2 such intervals, delta is 0.5 and x takes 0.25 and 0.75. Stages must be run
      // in order from 1, since the earlier samples survive only within s.
      long long intervals = 1LL << (n - 2);
      double delta = (b - a) / intervals;
      double x = a + 0.5 * delta;
      double sum = 0.0;
      for (long long k = 0; k < intervals; k++) {
        sum += Evaluate(x, extrap);
        x += delta;
      }
      // Averages the former stage with the midpoint sum. For the curve y = x * x on [0, 1], stage
      // 1 gives 0.5 and the midpoint contributes 0.25, so stage 2 is 0.5 * (0.5 + 0.25) = 0.375.
      return 0.5 * (s + (b - a) * sum / intervals);
    }
    catch (IException &e) {
      throw wrapped(e, "RefineExtendedTrap() - Unable to calculate the integral on the interval "
                    "(a,b) = (" + text(a) + ", " + text(b) + ") using the extended trapeziodal rule",
                    TAVI_FILEINFO);
    }
  }


  /**
   * Romberg's method: refined trapezoidal stages extrapolated to step zero
   * by Neville's polynomial through the last five stages.
   */
  double NumericalApproximation::RombergsMethod(double a, double b) {
    // Stage 20 works with 2^19 = 524288 intervals, so this limit bounds the cost of an integral
    // that does not settle. With five stages per extrapolation, the first convergence test comes
    // at 16 intervals.
    const int maxStages = 20;
    const int extrapolationPoints = 5;
    // The error of the trapezoidal rule falls with the square of the step. h therefore holds the
    // squared step relative to the first: halving the step multiplies it by 0.25, and 0 is the
    // limit to extrapolate to.
    const double stepRatio = 0.25;
    const double relativeTolerance = 1.0e-4;
    const double absoluteTolerance = 1.0e-6;

    try {
      // A separate object, so the points and type of this one stay untouched. Neville's method
      // fits because h shrinks from stage to stage, while the other types demand ascending x
      // values, and because it may be evaluated at 0, outside its points.
      NumericalApproximation extrapolation(PolynomialNeville);
      double s[maxStages + 1] = {};
      double h[maxStages + 1] = {};
      h[0] = 1.0;

      for (int j = 0; j < maxStages; j++) {
        s[j] = RefineExtendedTrap(a, b, s[j], j + 1);
        if (j >= extrapolationPoints - 1) {
          int first = j - (extrapolationPoints - 1);
          extrapolation.AddData(extrapolationPoints, &h[first], &s[first]);
          double ss = extrapolation.Evaluate(0.0, Extrapolate);
          double dss = extrapolation.PolynomialNevilleErrorEstimate()[0];
          // Without this the next round would append its five points to the old ones, four of
          // which are the same. The type survives the reset.
          extrapolation.Reset();
          // Either bound is enough. The absolute one lets an integral close to 0 converge, where
          // the relative bound shrinks towards nothing.
          if (std::fabs(dss) <= relativeTolerance * std::fabs(ss)
              || std::fabs(dss) <= absoluteTolerance) {
            return ss;
          }
        }
        // Hands the stage on, as RefineExtendedTrap() reads the former value from the slot it then
        // overwrites. The last pass writes to index maxStages, which is why both arrays have one
        // element more.
        s[j + 1] = s[j];
        h[j + 1] = stepRatio * h[j];
      }
    }
    catch (IException &e) {
      throw wrapped(e, "RombergsMethod() - Unable to calculate the integral on the interval (a,b) = ("
                    + text(a) + ", " + text(b) + ") using Romberg's method", TAVI_FILEINFO);
    }
    throw IException(IException::ProgrammerError,
                     "RombergsMethod() - Unable to calculate the integral using RombergsMethod() - "
                     "Failed to converge in " + text(maxStages) + " iterations", TAVI_FILEINFO);
  }


  // Keeps p_type, so RombergsMethod() and the neighborhood evaluation can refill one object again
  // and again. The Hermite derivatives go as well, unlike with discardDerivedState().
  void NumericalApproximation::Reset() {
    GslDeallocation();
    p_x.clear();
    p_y.clear();
    p_validated = false;
    p_clampedReady = false;
    p_endDerivsSet = false;
    p_firstEndDeriv = 0.0;
    p_lastEndDeriv = 0.0;
    p_secondDerivs.clear();
    p_errorEstimates.clear();
    p_firstDerivs.clear();
  }


  void NumericalApproximation::Reset(InterpType itype) {
    try {
      Reset();
      SetInterpType(itype);
    }
    catch (IException &e) {
      throw wrapped(e, "Reset() - Unable to reset interpolation type", TAVI_FILEINFO);
    }
  }


  /** Changes the type; the data points stay, everything derived is discarded. */
  void NumericalApproximation::SetInterpType(InterpType itype) {
    // Both tests come before p_type is assigned, so a refused type leaves the object with its
    // former type and derived state.
    if (GslInterpType(itype)) {
      try {
        GslFunctor(itype);
      }
      catch (IException &e) {
        throw wrapped(e, "SetInterpType() - Unable to set interpolation type", TAVI_FILEINFO);
      }
    }
    else if (itype < Linear || itype > AkimaPeriodic) {
      ReportException(IException::ProgrammerError, "SetInterpType()",
                      "Invalid argument. Unknown interpolation type: "
                      + text(static_cast<int>(itype)), TAVI_FILEINFO);
    }
    p_type = itype;
    discardDerivedState();
    // Cleared here and not in discardDerivedState(), because AddData() calls that too and must
    // keep derivatives that were given before their points.
    p_firstDerivs.clear();
  }


  /**
   * Checks the point count, the uniqueness and order of neighbouring x
   * values and, for the periodic cubic spline, equal end values.
   */
  void NumericalApproximation::ValidateDataSet() {
    int size = static_cast<int>(p_x.size());
    // This must come first: the checks below read the first and last point, and the extremes are
    // dereferenced at the end, which an empty data set would not allow.
    if (size < MinPoints()) {
      ReportException(IException::ProgrammerError, "ValidateDataSet()",
                      Name() + " interpolation requires a minimum of " + text(MinPoints())
                      + " data points - currently have " + text(size), TAVI_FILEINFO);
    }

    for (int i = 1; i < size; i++) {
      // Equal neighbours would make an interval of width 0, and the spline formulas divide by that
      // width.
      if (p_x[i - 1] == p_x[i]) {
        ReportException(IException::ProgrammerError, "ValidateDataSet()",
                        "Invalid data set, x-values must be unique: \n\t\tp_x[" + text(i - 1)
                        + "] = " + text(p_x[i - 1]) + " = p_x[" + text(i) + "]", TAVI_FILEINFO);
      }
      // Neville's method uses all points at once and needs no order. The other types search for
      // the interval around an argument, which only works on ascending values.
      if (p_x[i] < p_x[i - 1] && p_type != PolynomialNeville) {
        ReportException(IException::ProgrammerError, "ValidateDataSet()",
                        "Invalid data set, x-values must be in ascending order for " + Name()
                        + " interpolation: \n\t\tx[" + text(i - 1) + "] = " + text(p_x[i - 1])
                        + " > x[" + text(i) + "] = " + text(p_x[i]), TAVI_FILEINFO);
      }
    }

    // The comparison is exact, so end values that were computed in different ways and differ in
    // the last digit are refused.
    if (p_type == CubicPeriodic && p_y[0] != p_y[size - 1]) {
      ReportException(IException::ProgrammerError, "ValidateDataSet()",
                      "First and last points of the data set must have the same y-value for "
                      + Name() + "interpolation to prevent discontinuity at the boundary",
                      TAVI_FILEINFO);
    }
    // Neville's data may come in any order; every other type is ascending.
    const auto [minimum, maximum] = std::minmax_element(p_x.begin(), p_x.end());
    p_domainMinimum = *minimum;
    p_domainMaximum = *maximum;
    p_validated = true;
  }


  int NumericalApproximation::FindIntervalLowerIndex(double a) {
    int last = static_cast<int>(p_x.size()) - 2;
    if (InsideDomain(a)) {
      // upper_bound finds the first x above a, and the point before it starts the interval. With x
      // = 0, 1, 2, 3 the argument 1 yields index 1, while 3 finds nothing above it and yields last
      // = 2, so that i + 1 remains a valid index for the callers.
      auto upper = std::upper_bound(p_x.begin(), p_x.end(), a);
      if (upper == p_x.end()) {
        return last;
      }
      int k = static_cast<int>(upper - p_x.begin());
      // k is 0 for an argument a hair below the first point, which the domain tolerance lets in;
      // it belongs to the first interval.
      return (k == 0) ? 0 : k - 1;
    }
    // Outside the domain the end interval on that side is chosen, so a Hermite curve is
    // extrapolated by continuing its first or last cubic.
    return (DomainMinimum() > a + DomainTolerance) ? 0 : last;
  }


  double NumericalApproximation::ValueToExtrapolate(double a, const ExtrapType &etype) {
    if (etype == NearestEndpoint) {
      double minimum = DomainMinimum();
      // Expects an argument already known to lie outside, so one that is not below the minimum
      // must be above the maximum. For the domain [0, 10], -3 becomes 0 and 12 becomes 10.
      return (minimum > a + DomainTolerance) ? minimum : DomainMaximum();
    }
    if (etype == Extrapolate) {
      // Only Neville's polynomial, the clamped spline and the Hermite curve get past this test;
      // their own formulas are then used beyond the end points, with the argument unchanged.
      if (GslInterpType(p_type) || p_type == CubicNeighborhood) {
        ReportException(IException::ProgrammerError, "Evaluate()",
                        "Invalid argument. Cannot extrapolate for type " + Name()
                        + ", must choose to throw error or return nearest neighbor", TAVI_FILEINFO);
      }
      return a;
    }
    ReportException(IException::ProgrammerError, "Evaluate()",
                    outsideDomain(a), TAVI_FILEINFO);
    return a;
  }


  /** Second derivatives of the clamped spline, by the tridiagonal sweep. */
  void NumericalApproximation::ComputeCubicClamped() {
    try {
      if (!p_validated) {
        ValidateDataSet();
      }
    }
    catch (IException &e) {
      throw wrapped(e, "ComputeCubicClamped() - Unable to compute cubic clamped interpolation",
                    TAVI_FILEINFO);
    }
    // Tested after the validation, so a faulty data set is reported before missing end
    // derivatives.
    if (!p_endDerivsSet) {
      ReportException(IException::ProgrammerError, "ComputeCubicClamped()",
                      "Must set endpoint derivative values after adding data in order to compute "
                      "cubic spline with clamped boundary conditions", TAVI_FILEINFO);
    }

    const std::vector<double> &x = p_x;
    const std::vector<double> &y = p_y;
    int n = static_cast<int>(x.size());
    // Both arrays do double duty: the forward loop stores elimination factors in s and reduced
    // right-hand sides in u, then the backward loop turns s into the second derivatives.
    std::vector<double> s(n);
    std::vector<double> u(n);

    // A natural end fixes the second derivative at 0. Otherwise the values encode the first
    // equation, s0 = -0.5 * s1 + u0, in which u0 measures how far the slope of the first chord
    // differs from the requested one.
    if (p_firstEndDeriv > NaturalEndThreshold) {
      s[0] = 0.0;
      u[0] = 0.0;
    }
    else {
      s[0] = -0.5;
      u[0] = (3.0 / (x[1] - x[0])) * ((y[1] - y[0]) / (x[1] - x[0]) - p_firstEndDeriv);
    }

    for (int i = 1; i < n - 1; i++) {
      double sigma = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
      // sigma lies between 0 and 1 for ascending x, and the factors in s stay above -1, so p stays
      // above 1 and the divisions by it cannot fail.
      double p = sigma * s[i - 1] + 2.0;
      s[i] = (sigma - 1.0) / p;
      u[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
      // For the points (0, 0), (1, 1), (2, 0) with natural ends, sigma is 0.5, p is 2, s[1] is
      // -0.25 and u[1] is (6 * -2 / 2) / 2 = -3. The back substitution then yields the second
      // derivatives 0, -3 and 0.
      u[i] = (6.0 * u[i] / (x[i + 1] - x[i - 1]) - sigma * u[i - 1]) / p;
    }

    double q = 0.0;
    double r = 0.0;
    if (!(p_lastEndDeriv > NaturalEndThreshold)) {
      q = 0.5;
      r = (3.0 / (x[n - 1] - x[n - 2]))
          * (p_lastEndDeriv - (y[n - 1] - y[n - 2]) / (x[n - 1] - x[n - 2]));
    }

    // With a natural end q and r are both 0, so the last second derivative becomes 0.
    s[n - 1] = (r - q * u[n - 2]) / (q * s[n - 2] + 1.0);
    // Runs downwards because each value needs the finished one of its right neighbour.
    for (int k = n - 2; k >= 0; k--) {
      s[k] = s[k] * s[k + 1] + u[k];
    }

    p_secondDerivs = s;
    p_clampedReady = true;
  }


  double NumericalApproximation::EvaluateCubicClamped(double a) {
    if (!p_clampedReady) {
      ComputeCubicClamped();
    }
    int lo = 0;
    int hi = static_cast<int>(p_x.size()) - 1;
    // Halves the range until lo and hi are neighbours. An argument below the first point ends with
    // the first interval and one above the last point with the last, so extrapolation continues
    // the cubic at that end.
    while (hi - lo > 1) {
      int k = (hi + lo) / 2;
      if (p_x[k] > a) {
        hi = k;
      }
      else {
        lo = k;
      }
    }

    double h = p_x[hi] - p_x[lo];
    double A = (p_x[hi] - a) / h;
    double B = (a - p_x[lo]) / h;
    // A straight line between the two points plus a cubic term that vanishes at both, so the curve
    // meets the data. With the points (0, 0), (1, 1), (2, 0) and second derivatives 0, -3, 0, a =
    // 0.5 gives A = B = 0.5 and 0.5 + (-0.375 * -3) / 6 = 0.6875.
    return A * p_y[lo] + B * p_y[hi]
           + ((A * A * A - A) * p_secondDerivs[lo] + (B * B * B - B) * p_secondDerivs[hi])
             * (h * h) / 6.0;
  }


  double NumericalApproximation::EvaluateCubicHermite(double a) {
    // Compared only at evaluation, because points and derivatives arrive through separate calls
    // whose order is free.
    if (p_firstDerivs.size() != p_x.size()) {
      ReportException(IException::UserError, "EvaluateCubicHermite()",
                      "Invalid arguments. The size of the first derivative vector does not match "
                      "the number of (x,y) data points.", TAVI_FILEINFO);
    }
    int i = FindIntervalLowerIndex(a);
    if (a == p_x[i]) {
      return p_y[i];
    }
    if (a == p_x[i + 1]) {
      return p_y[i + 1];
    }
    double h = p_x[i + 1] - p_x[i];
    double t = (a - p_x[i]) / h;
    double t2 = t * t;
    double t3 = t2 * t;
    // At t = 0.5 the four weights are 0.5, 0.125, 0.5 and -0.125, the second and fourth scaled by
    // h. The points (0, 0) and (1, 1) with both derivatives 0 therefore give 0.5 halfway.
    return (2 * t3 - 3 * t2 + 1) * p_y[i]
           + (t3 - 2 * t2 + t) * h * p_firstDerivs[i]
           + (-2 * t3 + 3 * t2) * p_y[i + 1]
           + (t3 - t2) * h * p_firstDerivs[i + 1];
  }


  /** Neville's tableau through all points; keeps the last correction as error estimate. */
  double NumericalApproximation::EvaluatePolynomialNeville(double a) {
    if (!p_validated) {
      ValidateDataSet();
    }
    int n = static_cast<int>(p_x.size());
    // c and d hold the corrections that lead from a polynomial through fewer points to one through
    // one point more, approached from either side. Both start as the y values.
    std::vector<double> c(p_y);
    std::vector<double> d(p_y);

    int ns = 0;
    double nearest = std::fabs(a - p_x[0]);
    for (int i = 1; i < n; i++) {
      double distance = std::fabs(a - p_x[i]);
      // The value at the nearest point is the starting guess that the corrections refine. Because
      // the comparison is strict, the earlier of two equally near points wins.
      if (distance < nearest) {
        ns = i;
        nearest = distance;
      }
    }

    double value = p_y[ns];
    double correction = 0.0;
    // Each pass raises the degree by one. For the points (0, 0), (1, 1), (2, 4) and a = 1.5 the
    // start is p_y[1] = 1. The pass m = 1 adds d[0] = 0.5 and m = 2 adds c[0] = 0.75, which makes
    // 2.25 with 0.75 as the error estimate.
    for (int m = 1; m < n; m++) {
      for (int i = 0; i < n - m; i++) {
        double ho = p_x[i] - a;
        double hp = p_x[i + m] - a;
        double w = c[i + 1] - d[i];
        double g = w / (ho - hp);
        d[i] = hp * g;
        c[i] = ho * g;
      }
      // Chooses the path through the tableau that stays centered on a. ns is lowered only when 2 *
      // ns >= n - m, which is at least 1, so it drops from 1 or more and the index never falls
      // below 0.
      if (2 * ns < n - m) {
        correction = c[ns];
      }
      else {
        ns--;
        correction = d[ns];
      }
      value += correction;
    }
    // Appended, not overwritten, so that an evaluation of many arguments collects one estimate for
    // each; clearing is left to Evaluate().
    p_errorEstimates.push_back(correction);
    return value;
  }


  /**
   * The first of the four points around a: the point before its interval,
   * the interval's ends and the point after, moved inwards at the ends.
   */
  int NumericalApproximation::neighborhoodStart(double a) const {
    int n = static_cast<int>(p_x.size());
    int j = 0;
    if (n > 0 && a > p_x[0]) {
      // j is the lower end of the interval around a. With x = 0 to 5 in steps of 1, a = 2.5 gives
      // j = 2 and the start 1, so the points 1 to 4. For a = 0.3 j is 0, raised to 1, and the
      // start is 0; for a = 4.5 j is 4, lowered to 3, and the start is 2.
      j = static_cast<int>(std::lower_bound(p_x.begin(), p_x.end(), a) - p_x.begin()) - 1;
    }
    // The limit n - 3 presumes at least four points. Both callers validate first, so the start is
    // never negative and start + 3 never passes the last point.
    return std::min(std::max(j, 1), n - 3) - 1;
  }


  double NumericalApproximation::EvaluateCubicNeighborhood(double a) {
    try {
      if (!p_validated) {
        ValidateDataSet();
      }
      int start = neighborhoodStart(a);
      NumericalApproximation spline(CubicNatural);
      for (int k = start; k < start + 4; k++) {
        spline.AddData(p_x[k], p_y[k]);
      }
      // The argument already lies in the domain of all points, so it can leave these four only by
      // rounding; NearestEndpoint keeps that from raising an error.
      return spline.Evaluate(a, NearestEndpoint);
    }
    catch (IException &e) {
      throw wrapped(e, "EvaluateCubicNeighborhood() - Unable to evaluate cubic neighborhood "
                    "interpolation at a = " + text(a), TAVI_FILEINFO);
    }
  }


  std::vector<double> NumericalApproximation::EvaluateCubicNeighborhood(
      const std::vector<double> &a, const ExtrapType &etype) {
    try {
      if (!p_validated) {
        ValidateDataSet();
      }
      std::vector<int> starts;
      starts.reserve(a.size());
      for (double value : a) {
        starts.push_back(neighborhoodStart(value));
      }

      std::vector<double> result;
      result.reserve(a.size());
      NumericalApproximation spline(CubicNatural);
      // Records which four points the spline holds. It is rebuilt only when the start changes, so
      // arguments in ascending order cost the fewest rebuilds. No start is ever -1, which makes
      // the first pass load its points.
      int loaded = -1;
      for (size_t i = 0; i < a.size(); i++) {
        if (starts[i] != loaded) {
          spline.Reset();
          for (int k = starts[i]; k < starts[i] + 4; k++) {
            spline.AddData(p_x[k], p_y[k]);
          }
          loaded = starts[i];
        }
        // Tests against the domain of all points and not that of the four loaded ones, so etype
        // takes effect only at the outer ends of the data.
        double x = InsideDomain(a[i]) ? a[i] : ValueToExtrapolate(a[i], etype);
        result.push_back(spline.Evaluate(x, NearestEndpoint));
      }
      return result;
    }
    catch (IException &e) {
      throw wrapped(e, "EvaluateCubicNeighborhood() - Unable to evaluate the function at the given "
                    "vector of points using cubic neighborhood interpolation", TAVI_FILEINFO);
    }
  }


  /**
   * Equally spaced samples over [a, b] for an n-point rule, followed by the
   * step. The interval count is the smallest multiple of n - 1 that is not
   * below the number of data intervals.
   */
  std::vector<double> NumericalApproximation::EvaluateForIntegration(double a, double b,
                                                                     unsigned int n) {
    if (a > b) {
      ReportException(IException::ProgrammerError, "EvaluatedForIntegration()",
                      "Invalid interval entered: [a,b] = [" + text(a) + ", " + text(b) + "]",
                      TAVI_FILEINFO);
    }
    // Also makes sure the data is valid and thus not empty, without which the unsigned subtraction
    // of 1 from the point count below would wrap around.
    if (!InsideDomain(a) || !InsideDomain(b)) {
      ReportException(IException::ProgrammerError, "EvaluateForIntegration()",
                      "Invalid arguments. Interval entered [" + text(a) + ", " + text(b)
                      + "] is not contained within domain [" + text(DomainMinimum()) + ", "
                      + text(DomainMaximum()) + "]", TAVI_FILEINFO);
    }

    try {
      unsigned int intervals = static_cast<unsigned int>(p_x.size()) - 1;
      // Five points have 4 intervals. The 4-point rule needs a multiple of 3, so the count rises
      // to 6, giving 7 samples and, with the step, the 8 values reserved below. n must be at least
      // 2, or the division would be by 0.
      while (intervals % (n - 1) != 0) {
        intervals++;
      }
      double step = (b - a) / intervals;

      std::vector<double> f;
      f.reserve(intervals + 2);
      for (unsigned int i = 0; i <= intervals; i++) {
        // Rounding in a + i·step must not carry the last sample past b,
        // where the domain test would refuse it.
        f.push_back(Evaluate(std::min(a + i * step, b), ThrowError));
      }
      f.push_back(step);
      return f;
    }
    catch (IException &e) {
      throw wrapped(e, "EvaluateForIntegration() - Unable to evaluate the data set for integration",
                    TAVI_FILEINFO);
    }
  }


  /** Fills the shared type table on first use and switches GSL's error handler off. */
  void NumericalApproximation::Init(InterpType itype) {
    try {
      // Filled once, safely even when the first objects are built by
      // several threads at the same time.
      static std::once_flag functorsFilled;
      std::call_once(functorsFilled, [] {
        p_interpFunctors.insert(std::make_pair(Linear, gsl_interp_linear));
        p_interpFunctors.insert(std::make_pair(Polynomial, gsl_interp_polynomial));
        p_interpFunctors.insert(std::make_pair(CubicNatural, gsl_interp_cspline));
        p_interpFunctors.insert(std::make_pair(CubicPeriodic, gsl_interp_cspline_periodic));
        p_interpFunctors.insert(std::make_pair(Akima, gsl_interp_akima));
        p_interpFunctors.insert(std::make_pair(AkimaPeriodic, gsl_interp_akima_periodic));
      });

      p_type = itype;
      p_validated = false;
      // The pointers must be null before SetInterpType(), whose discardDerivedState() frees
      // whatever they hold.
      p_accel = nullptr;
      p_spline = nullptr;
      p_endDerivsSet = false;
      p_clampedReady = false;
      p_firstEndDeriv = 0.0;
      p_lastEndDeriv = 0.0;
      SetInterpType(itype);
      // GSL's default handler aborts the program on an error. With it switched off, calls return a
      // status, which GslIntegrityCheck() turns into exceptions. The setting holds for the whole
      // process, so other GSL users in it are affected as well.
      gsl_set_error_handler_off();
    }
    catch (IException &e) {
      throw wrapped(e, "Init() - Unable to initialize NumericalApproximation object", TAVI_FILEINFO);
    }
  }


  // Splits the types into two families. For true the curve lives in p_spline and the domain comes
  // from GSL; for false the methods of this class work on the points directly, with the limits
  // cached by ValidateDataSet().
  bool NumericalApproximation::GslInterpType(InterpType itype) const {
    switch (itype) {
      case Linear:
      case Polynomial:
      case CubicNatural:
      case CubicPeriodic:
      case Akima:
      case AkimaPeriodic:
        return true;
      default:
        return false;
    }
  }


  void NumericalApproximation::GslAllocation(unsigned int npoints) {
    // Releases an earlier spline first, so a repeated call does not leak. A GSL spline is made for
    // a fixed number of points, hence a new allocation after points were added.
    GslDeallocation();
    p_accel = gsl_interp_accel_alloc();
    p_spline = gsl_spline_alloc(GslFunctor(p_type), npoints);
  }


  void NumericalApproximation::GslDeallocation() {
    if (p_spline) {
      gsl_spline_free(p_spline);
    }
    if (p_accel) {
      gsl_interp_accel_free(p_accel);
    }
    // Nulling the pointers makes repeated calls harmless and turns GslComputed() false, which
    // brings about the rebuild at the next use.
    p_spline = nullptr;
    p_accel = nullptr;
  }


  const gsl_interp_type *NumericalApproximation::GslFunctor(InterpType itype) const {
    // Uses find() because operator[] would add an empty entry to the shared table for an unknown
    // type.
    FunctorList::const_iterator entry = p_interpFunctors.find(itype);
    if (entry == p_interpFunctors.end()) {
      ReportException(IException::ProgrammerError, "GslFunctor()",
                      "Invalid argument. Unable to find GSL interpolator with id = "
                      + text(static_cast<int>(itype)), TAVI_FILEINFO);
    }
    return entry->second;
  }


  /** Success and GSL's input-domain status pass; any other status is raised. */
  void NumericalApproximation::GslIntegrityCheck(int gsl_status, const char *src, int line) {
    // src and line are passed through from the caller, so the exception points to the GSL call
    // that failed and not to this check.
    if (gsl_status != GSL_SUCCESS && gsl_status != GSL_EDOM) {
      ReportException(IException::ProgrammerError, "GslIntegrityCheck(int,char,int)",
                      std::string("GslIntegrityCheck(): GSL error occured: ")
                      + gsl_strerror(gsl_status), src, line);
    }
  }


  bool NumericalApproximation::GslComputed() const {
    // Asking about a type that is not GSL's throws instead of answering false, so ComputeGsl()
    // cannot go on to build a spline for it.
    if (!GslInterpType(p_type)) {
      throw IException(IException::ProgrammerError,
                       "GslComputed() - Method only valid for GSL interpolation types, may not be "
                       "used for " + Name() + " interpolation", TAVI_FILEINFO);
    }
    return p_accel && p_spline;
  }


  void NumericalApproximation::ComputeGsl() {
    try {
      if (GslComputed()) {
        return;
      }
      if (!p_validated) {
        ValidateDataSet();
      }
      GslAllocation(static_cast<unsigned int>(p_x.size()));
      // GSL copies the points into the spline, so it does not depend on the storage of p_x and p_y
      // afterwards.
      GslIntegrityCheck(gsl_spline_init(p_spline, p_x.data(), p_y.data(), p_x.size()),
                        TAVI_FILEINFO);
    }
    catch (IException &e) {
      // GslComputed() looks only at the pointers, so a spline that was allocated but failed to
      // initialize would pass as finished if it were kept.
      GslDeallocation();
      throw wrapped(e, "ComputeGsl() - Unable to compute GSL interpolation", TAVI_FILEINFO);
    }
  }


  void NumericalApproximation::ReportException(IException::ErrorType type,
                                               const std::string &method,
                                               const std::string &message, const char *filesrc,
                                               int lineno) const {
    throw IException(type, method + " - " + message, filesrc, lineno);
  }


  /** Discards everything computed from the data, except the Hermite derivatives. */
  void NumericalApproximation::discardDerivedState() {
    p_validated = false;
    p_clampedReady = false;
    // The end derivatives belong to the former end points, so new data makes the caller state them
    // again.
    p_endDerivsSet = false;
    p_firstEndDeriv = 0.0;
    p_lastEndDeriv = 0.0;
    p_secondDerivs.clear();
    p_errorEstimates.clear();
    GslDeallocation();
  }


  void NumericalApproximation::copyStateFrom(const NumericalApproximation &other) {
    // The type is left out because both callers have set it before, and the GSL pointers because
    // each object frees its own. A new data field has to be added here, or copies will lack it.
    p_x = other.p_x;
    p_y = other.p_y;
    p_validated = other.p_validated;
    p_domainMinimum = other.p_domainMinimum;
    p_domainMaximum = other.p_domainMaximum;
    p_clampedReady = other.p_clampedReady;
    p_endDerivsSet = other.p_endDerivsSet;
    p_secondDerivs = other.p_secondDerivs;
    p_firstEndDeriv = other.p_firstEndDeriv;
    p_lastEndDeriv = other.p_lastEndDeriv;
    p_errorEstimates = other.p_errorEstimates;
    p_firstDerivs = other.p_firstDerivs;
  }


  /**
   * Arguments accepted by the domain tolerance may lie just outside the
   * range GSL recorded, where GSL would return NaN as the value; they are
   * moved onto the nearer end first.
   */
  double NumericalApproximation::clampToGslDomain(double a) const {
    // Reads p_spline, so it may be called only once the spline exists. With xmin = 0, an argument
    // of -1e-16 becomes 0.
    return std::min(std::max(a, p_spline->interp->xmin), p_spline->interp->xmax);
  }


  //! The reason given for every point refused as outside the domain.
  std::string NumericalApproximation::outsideDomain(double a) {
    // Callers have run InsideDomain() before they ask for this text, so the limits are already at
    // hand and reading them triggers no new computation.
    return "Invalid argument. Value entered, a = " + text(a) + ", is outside of domain = ["
           + text(DomainMinimum()) + ", " + text(DomainMaximum()) + "]";
  }


  //! Computes the GSL spline on first use; a failure is wrapped in the caller's words.
  void NumericalApproximation::ensureGslComputed(const std::string &failure) {
    try {
      // Stands inside the try block because GslComputed() itself throws for a type that is not
      // GSL's, and that refusal shall carry the caller's words too.
      if (!GslComputed()) {
        ComputeGsl();
      }
    }
    catch (IException &e) {
      throw wrapped(e, failure, TAVI_FILEINFO);
    }
  }
}
