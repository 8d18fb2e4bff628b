#include "GSLUtility.h"

#include <gsl/gsl_errno.h>

#include "IException.h"
#include "IString.h"

namespace Tavi {
  namespace GSL {
    GSLUtility *GSLUtility::_instance = nullptr;

    namespace {
      // GSL's own default handler aborts the process. The bridge is made when
      // the library is loaded, before any GSL call of ours or of a program,
      // so that a GSL failure is always an exception (or, after an
      // interpolation object switched the handler off, a status code).
      const GSLUtility *const bridgeAtLoad = GSLUtility::getInstance();
    }


    /** Creates the bridge on the first call, installing its error handler. */
    GSLUtility *GSLUtility::getInstance() {
      if (!_instance) {
        _instance = new GSLUtility();
      }
      return _instance;
    }


    GSLUtility::GSLUtility() {
      gsl_set_error_handler(handler);
    }


    GSLUtility::~GSLUtility() = default;


    /** Raises a failed GSL status with the caller's file and line. */
    void GSLUtility::check(int gsl_status, const char *src, int line) const {
      if (gsl_status != GSL_SUCCESS) {
        QString msg = QString("GSL error occured: ") + gsl_strerror(gsl_status);
        throw IException(IException::ProgrammerError, msg, src, line);
      }
    }


    /**
     * The installed GSL error handler. It never returns: the GSL routine
     * that detected the error is left by the exception.
     */
    void GSLUtility::handler(const char *reason, const char *file, int line, int gsl_errno) {
      QString msg = "GSLError (" + toString(gsl_errno) + ") -> " + QString(reason ? reason : "");
      throw IException(IException::ProgrammerError, msg, file, line);
    }


    size_t GSLUtility::Rows(const gsl_matrix *m) const {
      return m->size1;
    }


    size_t GSLUtility::Columns(const gsl_matrix *m) const {
      return m->size2;
    }


    size_t GSLUtility::Rows(const GSLMatrix &m) const {
      return m.dim1();
    }


    size_t GSLUtility::Columns(const GSLMatrix &m) const {
      return m.dim2();
    }


    size_t GSLUtility::size(const gsl_vector *v) const {
      return v->size;
    }


    size_t GSLUtility::size(const gsl_matrix *m) const {
      return Rows(m) * Columns(m);
    }


    gsl_vector *GSLUtility::vector(size_t n, bool zero) const {
      return zero ? gsl_vector_calloc(n) : gsl_vector_alloc(n);
    }


    gsl_matrix *GSLUtility::matrix(size_t n1, size_t n2, bool zero) const {
      return zero ? gsl_matrix_calloc(n1, n2) : gsl_matrix_alloc(n1, n2);
    }


    gsl_matrix *GSLUtility::identity(size_t n1, size_t n2) const {
      gsl_matrix *m = gsl_matrix_alloc(n1, n2);
      gsl_matrix_set_identity(m);
      return m;
    }


    void GSLUtility::setIdentity(gsl_matrix *m) const {
      gsl_matrix_set_identity(m);
    }


    void GSLUtility::free(gsl_vector *v) const {
      gsl_vector_free(v);
    }


    void GSLUtility::free(gsl_matrix *m) const {
      gsl_matrix_free(m);
    }


    GSLUtility::GSLVector GSLUtility::gslToGSL(const gsl_vector *v) const {
      size_t n = size(v);
      GSLVector result(static_cast<int>(n));
      for (size_t i = 0; i < n; i++) {
        result[static_cast<int>(i)] = gsl_vector_get(v, i);
      }
      return result;
    }


    GSLUtility::GSLMatrix GSLUtility::gslToGSL(const gsl_matrix *m) const {
      size_t rows = Rows(m);
      size_t columns = Columns(m);
      GSLMatrix result(static_cast<int>(rows), static_cast<int>(columns));
      for (size_t i = 0; i < rows; i++) {
        for (size_t j = 0; j < columns; j++) {
          result[static_cast<int>(i)][static_cast<int>(j)] = gsl_matrix_get(m, i, j);
        }
      }
      return result;
    }


    /** Copies into the given vector, or into a new one the caller owns. */
    gsl_vector *GSLUtility::GSLTogsl(const GSLVector &v, gsl_vector *gv) const {
      size_t n = static_cast<size_t>(v.dim());
      if (!gv) {
        gv = gsl_vector_alloc(n);
      }
      else if (size(gv) != n) {
        QString msg = "Size of NL vector (" + toString(v.dim()) + ") not same as GSL vector ("
                      + toString(static_cast<long>(size(gv))) + ")";
        throw IException(IException::ProgrammerError, msg, TAVI_FILEINFO);
      }
      for (size_t i = 0; i < n; i++) {
        gsl_vector_set(gv, i, v[static_cast<int>(i)]);
      }
      return gv;
    }


    /** Copies into the given matrix, or into a new one the caller owns. */
    gsl_matrix *GSLUtility::GSLTogsl(const GSLMatrix &m, gsl_matrix *gm) const {
      size_t rows = Rows(m);
      size_t columns = Columns(m);
      if (!gm) {
        gm = gsl_matrix_alloc(rows, columns);
      }
      else if (Rows(gm) != rows || Columns(gm) != columns) {
        QString msg = "Size of NL matrix (" + toString(m.dim1()) + "," + toString(m.dim2())
                      + ") not same as GSL matrix (" + toString(static_cast<long>(Rows(gm)))
                      + "," + toString(static_cast<long>(Columns(gm))) + ")";
        throw IException(IException::ProgrammerError, msg, TAVI_FILEINFO);
      }
      for (size_t i = 0; i < rows; i++) {
        for (size_t j = 0; j < columns; j++) {
          gsl_matrix_set(gm, i, j, m[static_cast<int>(i)][static_cast<int>(j)]);
        }
      }
      return gm;
    }
  }
}
