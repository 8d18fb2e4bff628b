#ifndef GSLUtility_h
#define GSLUtility_h

#include <gsl/gsl_matrix.h>
#include <gsl/gsl_vector.h>

#include <tnt_array1d.h>
#include <tnt_array2d.h>

#include <cstddef>

namespace Tavi {
  namespace GSL {
    /**
     * The bridge between the GNU Scientific Library and this library: its
     * creation installs a GSL error handler that raises every GSL error as
     * an IException, and it converts between TNT arrays and GSL vectors and
     * matrices.
     *
     * One instance exists per process, made when the library is loaded and
     * never destroyed, so requests never race to create it. The handler
     * is process-wide: whichever of it and the interpolation classes (which
     * switch GSL's handler off) was installed last decides how GSL reports.
     */
    class GSLUtility {
      public:
        typedef TNT::Array1D<double> GSLVector;
        typedef TNT::Array2D<double> GSLMatrix;

        static GSLUtility *getInstance();

        void check(int gsl_status, const char *src, int line) const;
        static void handler(const char *reason, const char *file, int line, int gsl_errno);

        size_t Rows(const gsl_matrix *m) const;
        size_t Columns(const gsl_matrix *m) const;
        size_t Rows(const GSLMatrix &m) const;
        size_t Columns(const GSLMatrix &m) const;
        size_t size(const gsl_vector *v) const;
        size_t size(const gsl_matrix *m) const;

        gsl_vector *vector(size_t n, bool zero = false) const;
        gsl_matrix *matrix(size_t n1, size_t n2, bool zero = false) const;
        gsl_matrix *identity(size_t n1, size_t n2) const;
        void setIdentity(gsl_matrix *m) const;
        void free(gsl_vector *v) const;
        void free(gsl_matrix *m) const;

        GSLVector gslToGSL(const gsl_vector *v) const;
        GSLMatrix gslToGSL(const gsl_matrix *m) const;
        gsl_vector *GSLTogsl(const GSLVector &v, gsl_vector *gv = nullptr) const;
        gsl_matrix *GSLTogsl(const GSLMatrix &m, gsl_matrix *gm = nullptr) const;

      private:
        GSLUtility();
        ~GSLUtility();
        GSLUtility(const GSLUtility &) = delete;
        GSLUtility &operator=(const GSLUtility &) = delete;

        static GSLUtility *_instance;
    };
  }
}

#endif
