/*
 * A degree 2 polynomial in two variables holds the coefficients, and a least-squares solver built
 * on it gathers the samples, all of equal weight, and fits them in Solve. Evaluate goes through
 * the solver, while MinMax reads the coefficients directly.
 */
#include "SurfaceModel.h"

#include "IException.h"
#include "LeastSquares.h"
#include "PolynomialBivariate.h"

namespace Tavi {
  SurfaceModel::SurfaceModel()
      : m_polynomial(new PolynomialBivariate(2)),
        m_leastSquares(new LeastSquares(*m_polynomial, false, 0, 0, false)), m_solved(false) {
  }


  // Defined here, where both held types are complete, because unique_ptr cannot delete a type that
  // is only declared.
  SurfaceModel::~SurfaceModel() = default;


  void SurfaceModel::AddTriplet(const double x, const double y, const double z) {
    m_leastSquares->AddKnown(std::vector<double>{x, y}, z, 1.0);
  }


  void SurfaceModel::AddTriplets(const std::vector<double> &x, const std::vector<double> &y,
                                 const std::vector<double> &z) {
    // The length of x sets the count, so y and z must be at least as long.
    for (std::size_t i = 0; i < x.size(); i++) AddTriplet(x[i], y[i], z[i]);
  }


  void SurfaceModel::AddTriplets(const double *x, const double *y, const double *z,
                                 const int &n) {
    for (int i = 0; i < n; i++) AddTriplet(x[i], y[i], z[i]);
  }


  void SurfaceModel::Solve() {
    m_leastSquares->Solve(LeastSquares::SVD);
    m_solved = true;
  }


  double SurfaceModel::Evaluate(const double x, const double y) {
    return m_leastSquares->Evaluate(std::vector<double>{x, y});
  }


  int SurfaceModel::MinMax(double &x, double &y) {
    // Unsolved, the basis holds no coefficients to read.
    if (!m_solved) {
      throw IException(IException::ProgrammerError,
                       "Unable to find the stationary point until a solution has been computed",
                       TAVI_FILEINFO);
    }
    const double c1 = m_polynomial->Coefficient(1);
    const double c2 = m_polynomial->Coefficient(2);
    const double c3 = m_polynomial->Coefficient(3);
    const double c4 = m_polynomial->Coefficient(4);
    const double c5 = m_polynomial->Coefficient(5);
    // Zero slopes mean 2 c3 x + c4 y = -c1 and c4 x + 2 c5 y = -c2, solved by Cramer's rule. For
    // x^2 + y^2 - 2x - 4y the determinant is 4 and the point is (1, 2). A negative determinant
    // means a saddle, which is returned as well.
    const double determinant = 4.0 * c3 * c5 - c4 * c4;
    if (determinant == 0.0) return 1;
    x = (c2 * c4 - 2.0 * c1 * c5) / determinant;
    y = (c1 * c4 - 2.0 * c2 * c3) / determinant;
    return 0;
  }
}
