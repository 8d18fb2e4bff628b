#ifndef Photometry_h
#define Photometry_h

#include <gsl/gsl_math.h>

namespace Tavi {
  class AtmosModel;
  class NormModel;
  class PhotoModel;
  class Pvl;

  /**
   * What programs use for photometric normalization: it builds the
   * surface photometric model, the optional atmospheric model and the
   * optional normalization model of one definition, owns them, and hands
   * each pixel to the normalization model. It also offers three helpers
   * for fitting photometric parameters: a downhill bracketing of a
   * minimum, and Brent's minimizer and root solver from GSL.
   *
   * The Brent helpers switch GSL's error handler off while they call GSL
   * and put back whatever handler was installed before, so that a failing
   * GSL call neither ends the process nor sends an exception through GSL's
   * C frames: GSL's status comes back instead. GSL's handler is one for the
   * whole process, so the switch is seen by GSL calls that other threads
   * make meanwhile; the helpers are for one thread at a time.
   */
  class Photometry {
    public:
      Photometry(Pvl &pvl);
      virtual ~Photometry();

      //! The normalization model's wavelength; the definition must have a normalization model.
      virtual void SetPhotomWl(double wavelength);

      //! The normalization model's short form; the definition must have a normalization model.
      void Compute(double phase, double incidence, double emission, double dn, double &albedo,
                   double &mult, double &base);
      //! The normalization model's long form; the definition must have a normalization model.
      void Compute(double phase, double incidence, double emission, double demincidence,
                   double dememission, double dn, double &albedo, double &mult, double &base);

      PhotoModel *GetPhotoModel() const {
        return p_photoModel;
      }
      //! Null when the definition has no atmospheric model.
      AtmosModel *GetAtmosModel() const {
        return p_atmosModel;
      }
      //! Null when the definition has no normalization model.
      NormModel *GetNormModel() const {
        return p_normModel;
      }

      /**
       * Searches downhill from xa and xb until xa, xb and xc bracket a
       * minimum of func (fb no larger than fa and fc), leaving the function
       * values in fa, fb and fc; a user error after 1001 passes, or when
       * the search reaches infinite or undefined abscissae or values.
       */
      static void minbracket(double &xa, double &xb, double &xc, double &fa, double &fb,
                             double &fc, double (*func)(double, void *), void *params);
      /**
       * Brent's minimization of func inside [xLow, xHigh] from the estimate
       * in xMinimum, which receives the result; at most 100 iterations,
       * until the interval is within the absolute tolerance. Returns GSL's
       * status: 0 on success, GSL_CONTINUE when 100 iterations did not do,
       * GSL's error code when a call fails (as for an interval whose ends
       * do not lie above the estimate).
       */
      static int brentminimizer(double xLow, double xHigh, gsl_function *func,
                                double &xMinimum, double tolerance);
      /**
       * Brent's root of func inside [xLow, xHigh], within the relative
       * tolerance; the root reported is the lower end of the last bracket.
       * Returns GSL's status as brentminimizer does (GSL_EINVAL when func
       * does not change sign over the interval).
       */
      static int brentsolver(double xLow, double xHigh, gsl_function *func, double tolerance,
                             double &root);

    private:
      Photometry(const Photometry &) = delete;
      Photometry &operator=(const Photometry &) = delete;

      AtmosModel *p_atmosModel;
      PhotoModel *p_photoModel;
      NormModel *p_normModel;
  };
}

#endif
