/*
 * Builds the models a definition asks for and passes albedo requests to the normalization model;
 * it also offers numeric searches for minima and roots. The surface model comes first because the
 * other two are made from it, and the atmospheric model decides which form of normalization model
 * is created. Albedo and wavelength calls need a normalization model and raise a user error
 * without one. The searches are independent of the models: minbracket finds three points around a
 * minimum and throws on failure, while the two Brent routines narrow an interval and report
 * through GSL status codes.
 */
#include "Photometry.h"

#include <cmath>
#include <memory>
#include <utility>

#include <gsl/gsl_errno.h>
#include <gsl/gsl_min.h>
#include <gsl/gsl_roots.h>

#include "AtmosModel.h"
#include "AtmosModelFactory.h"
#include "IException.h"
#include "NormModel.h"
#include "NormModelFactory.h"
#include "PhotoModel.h"
#include "PhotoModelFactory.h"
#include "Pvl.h"

namespace Tavi {
  namespace {
    // Limits both Brent routines; a search that uses up its passes returns GSL_CONTINUE.
    const int MaximumIterations = 100;

    /**
     * Switches GSL's process-wide error handler off for its lifetime and
     * then puts back the handler that was installed.
     */
    class GslHandlerOff {
      public:
        // GSL's default handler aborts the program on an error. With it off, the calls return null
        // or a status that the code can pass on.
        GslHandlerOff() : m_previous(gsl_set_error_handler_off()) {
        }
        ~GslHandlerOff() {
          gsl_set_error_handler(m_previous);
        }
        // A copy would put the previous handler back a second time, possibly in the middle of
        // another search.
        GslHandlerOff(const GslHandlerOff &) = delete;
        GslHandlerOff &operator=(const GslHandlerOff &) = delete;

      private:
        gsl_error_handler_t *m_previous;
    };

    // The purpose completes the sentence of the message, so it must read as a verb phrase.
    void requireNormalization(const NormModel *model, const char *purpose) {
      if (!model) {
        throw IException(IException::UserError,
                         QString("A Normalization model must be specified to ") + purpose,
                         TAVI_FILEINFO);
      }
    }
  }


  Photometry::Photometry(Pvl &pvl)
      : p_atmosModel(nullptr), p_photoModel(nullptr), p_normModel(nullptr) {
    if (!pvl.hasObject("PhotometricModel")) {
      throw IException(IException::UserError,
                       "A Photometric model must be specified to do any type of photometry",
                       TAVI_FILEINFO);
    }

    // Held here until all three are made, so that a failure frees those made.
    std::unique_ptr<PhotoModel> photo(PhotoModelFactory::Create(pvl));
    std::unique_ptr<AtmosModel> atmos;
    if (pvl.hasObject("AtmosphericModel")) {
      atmos.reset(AtmosModelFactory::Create(pvl, *photo));
    }
    std::unique_ptr<NormModel> norm;
    // The presence of an atmospheric model selects the routine form, so the registered plug-in
    // routine must match the definition.
    if (pvl.hasObject("NormalizationModel")) {
      norm.reset(atmos ? NormModelFactory::Create(pvl, *photo, *atmos)
                       : NormModelFactory::Create(pvl, *photo));
    }

    // Releasing cannot throw, so ownership of all three passes to the object together.
    p_atmosModel = atmos.release();
    p_photoModel = photo.release();
    p_normModel = norm.release();
  }


  // Deleting null is harmless for models that were not defined. The normalization model goes last,
  // after the models it points to, so its destructor must not use them.
  Photometry::~Photometry() {
    delete p_atmosModel;
    p_atmosModel = nullptr;
    delete p_photoModel;
    p_photoModel = nullptr;
    delete p_normModel;
    p_normModel = nullptr;
  }


  void Photometry::SetPhotomWl(double wavelength) {
    requireNormalization(p_normModel, "set a normalization wavelength");
    p_normModel->SetNormWavelength(wavelength);
  }


  void Photometry::Compute(double phase, double incidence, double emission, double dn,
                           double &albedo, double &mult, double &base) {
    requireNormalization(p_normModel, "compute normalized albedo");
    p_normModel->CalcNrmAlbedo(phase, incidence, emission, dn, albedo, mult, base);
  }


  void Photometry::Compute(double phase, double incidence, double emission, double demincidence,
                           double dememission, double dn, double &albedo, double &mult,
                           double &base) {
    requireNormalization(p_normModel, "compute normalized albedo");
    p_normModel->CalcNrmAlbedo(phase, incidence, emission, demincidence, dememission, dn,
                               albedo, mult, base);
  }


  /**
   * Golden-section steps downhill, with a parabolic step through the
   * three points wherever it falls inside the allowed reach. A search that
   * reaches infinite or undefined values, as one down a function without
   * minimum does long before its 1001 passes, fails as running out of
   * passes does.
   */
  void Photometry::minbracket(double &xa, double &xb, double &xc, double &fa, double &fb,
                              double &fc, double (*func)(double, void *), void *params) {
    // Each plain step is 1.618034 times the one before, and a parabolic step may reach at most 110
    // times the distance from xb to xc.
    const double gold = 1.618034;
    const double glimit = 110.0;
    const double tiny = 1.0e-21;
    const int maxPasses = 1001;
    const char *const unbracketable = "Maximum iterations exceeded in minimum bracketing "
                                      "algorithm (minbracket) - root cannot be bracketed";

    // Past the largest double the search ends with infinities that pass for
    // a bracket; such an end is the failure it is.
    auto bracketed = [&] {
      for (double value : {xa, xb, xc, fa, fb, fc}) {
        if (!std::isfinite(value)) {
          throw IException(IException::UserError, unbracketable, TAVI_FILEINFO);
        }
      }
    };

    fa = func(xa, params);
    fb = func(xb, params);
    // Makes the walk from xa to xb run downhill. For (x + 2) squared with xa 0 and xb 1, the
    // values 4 and 9 swap the points, and xc becomes -1.618. The finished triple can therefore run
    // in descending order.
    if (fb > fa) {
      std::swap(xa, xb);
      std::swap(fa, fb);
    }
    xc = xb + gold * (xb - xa);
    fc = func(xc, params);

    int passes = 0;
    while (fb > fc) {
      const double r = (xb - xa) * (fb - fc);
      const double q = (xb - xc) * (fb - fa);
      // Three points on a line make q equal r; the small substitute avoids dividing by zero and
      // throws u far out, where the limit cuts it.
      const double denominator = (std::fabs(q - r) < tiny) ? 2.0 * tiny : 2.0 * (q - r);
      if (passes >= maxPasses) {
        throw IException(IException::UserError, unbracketable, TAVI_FILEINFO);
      }
      double u = xb - ((xb - xc) * q - (xb - xa) * r) / denominator;
      const double ulim = xb + glimit * (xc - xb);
      double fu;
      // The parabola's minimum lies between xb and xc. A value below fc brackets a minimum between
      // those two, and one above fb brackets it between xa and u. Otherwise the parabola was no
      // help and a golden step beyond xc replaces it.
      if ((xb - u) * (u - xc) > 0.0) {
        fu = func(u, params);
        if (fu < fc) {
          xa = xb;
          xb = u;
          fa = fb;
          fb = fu;
          bracketed();
          return;
        }
        if (fu > fb) {
          xc = u;
          fc = fu;
          bracketed();
          return;
        }
        u = xc + gold * (xc - xb);
        fu = func(u, params);
      }
      else if ((u - ulim) * (ulim - xc) >= 0.0) {
        u = ulim;
        fu = func(u, params);
      }
      else if ((u - ulim) * (xc - u) > 0.0) {
        // Between xc and the limit, a still lower value earns one more golden step. In the example
        // above u is -2 with value 0, the extra step goes to -2.618, and the shift below leaves
        // -1.618, -2, -2.618 as the bracket.
        fu = func(u, params);
        if (fu < fc) {
          xb = xc;
          xc = u;
          u = xc + gold * (xc - xb);
          fb = fc;
          fc = fu;
          fu = func(u, params);
        }
      }
      else {
        u = xc + gold * (xc - xb);
        fu = func(u, params);
      }
      // Drops the oldest point and moves the other two along, keeping the three points in order
      // along the walk.
      xa = xb;
      xb = xc;
      xc = u;
      fa = fb;
      fb = fc;
      fc = fu;
      passes++;
    }
    // NaN also ends the loop, since comparisons with it are false, so the result needs this check.
    bracketed();
  }


  int Photometry::brentminimizer(double xLow, double xHigh, gsl_function *func,
                                 double &xMinimum, double tolerance) {
    GslHandlerOff handlerOff;
    std::unique_ptr<gsl_min_fminimizer, void (*)(gsl_min_fminimizer *)> minimizer(
        gsl_min_fminimizer_alloc(gsl_min_fminimizer_brent), gsl_min_fminimizer_free);
    if (!minimizer) {
      return GSL_ENOMEM;
    }

    // xMinimum is the starting guess as well as the result. GSL rejects the set-up unless the ends
    // ascend and the function at the guess is below its value at both ends, so a descending triple
    // from minbracket must be turned round first.
    int status = gsl_min_fminimizer_set(minimizer.get(), func, xMinimum, xLow, xHigh);
    if (status != GSL_SUCCESS) {
      return status;
    }
    for (int iteration = 0; iteration < MaximumIterations; iteration++) {
      // A failed iteration leaves nothing to test: its status is the answer.
      const int iterated = gsl_min_fminimizer_iterate(minimizer.get());
      if (iterated != GSL_SUCCESS) {
        return iterated;
      }
      xMinimum = gsl_min_fminimizer_x_minimum(minimizer.get());
      // The tolerance is absolute: with 0.001 the search stops once the interval is narrower than
      // 0.001, whatever the size of x.
      status = gsl_min_test_interval(gsl_min_fminimizer_x_lower(minimizer.get()),
                                     gsl_min_fminimizer_x_upper(minimizer.get()), tolerance, 0.0);
      if (status != GSL_CONTINUE) {
        break;
      }
    }
    return status;
  }


  int Photometry::brentsolver(double xLow, double xHigh, gsl_function *func, double tolerance,
                              double &root) {
    GslHandlerOff handlerOff;
    std::unique_ptr<gsl_root_fsolver, void (*)(gsl_root_fsolver *)> solver(
        gsl_root_fsolver_alloc(gsl_root_fsolver_brent), gsl_root_fsolver_free);
    if (!solver) {
      return GSL_ENOMEM;
    }

    // The function must have opposite signs at the two ends, or be zero at one; otherwise GSL's
    // error status is returned and root stays untouched.
    int status = gsl_root_fsolver_set(solver.get(), func, xLow, xHigh);
    if (status != GSL_SUCCESS) {
      return status;
    }
    for (int iteration = 0; iteration < MaximumIterations; iteration++) {
      const int iterated = gsl_root_fsolver_iterate(solver.get());
      if (iterated != GSL_SUCCESS) {
        return iterated;
      }
      // The result is the lower end of the current interval, stored on every pass, so root is also
      // changed when the search later fails or runs out of passes.
      root = gsl_root_fsolver_x_lower(solver.get());
      // Here the tolerance is relative: with 0.001 and a root near 40, the interval must shrink
      // below about 0.04.
      status = gsl_root_test_interval(gsl_root_fsolver_x_lower(solver.get()),
                                      gsl_root_fsolver_x_upper(solver.get()), 0.0, tolerance);
      if (status == GSL_SUCCESS) {
        break;
      }
    }
    return status;
  }
}
