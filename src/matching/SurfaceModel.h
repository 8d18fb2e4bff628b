#ifndef SurfaceModel_h
#define SurfaceModel_h

#include <memory>
#include <vector>

namespace Tavi {
  class LeastSquares;
  class PolynomialBivariate;

  /**
   * The second-degree surface z = c0 + c1 x + c2 y + c3 x^2 + c4 x y + c5 y^2
   * fitted to scattered triplets by least squares (singular value
   * decomposition), evaluated anywhere and asked for its stationary point.
   * Triplets are added, then Solve, then any number of Evaluate and MinMax.
   */
  class SurfaceModel {
    public:
      SurfaceModel();
      ~SurfaceModel();
      SurfaceModel(const SurfaceModel &) = delete;
      SurfaceModel &operator=(const SurfaceModel &) = delete;

      void AddTriplet(const double x, const double y, const double z);
      void AddTriplets(const std::vector<double> &x, const std::vector<double> &y,
                       const std::vector<double> &z);
      void AddTriplets(const double *x, const double *y, const double *z, const int &n);

      void Solve();
      double Evaluate(const double x, const double y);
      //! The point where both slopes vanish: 0 when there is one, 1 (x, y unchanged) when not.
      int MinMax(double &x, double &y);

    private:
      // The solver keeps a reference to the basis, so it is declared after
      // it and goes first.
      std::unique_ptr<PolynomialBivariate> m_polynomial;
      std::unique_ptr<LeastSquares> m_leastSquares;
      bool m_solved;
  };
}

#endif
