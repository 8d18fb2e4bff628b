#ifndef PrincipalComponentAnalysis_h
#define PrincipalComponentAnalysis_h

#include <tnt_array2d.h>

#include <memory>
#include <vector>

namespace Tavi {
  class MultivariateStatistics;

  /**
   * Principal components of multi-band samples. It accumulates every pair
   * of bands, derives the rotation onto the principal components from the
   * band correlation matrix (first column: the largest eigenvalue) and
   * applies it, or its inverse, to single pixels. Once a transform exists,
   * computed or given, no more data can be added.
   */
  class PrincipalComponentAnalysis {
    public:
      explicit PrincipalComponentAnalysis(const int n);
      explicit PrincipalComponentAnalysis(TNT::Array2D<double> transform);
      ~PrincipalComponentAnalysis();

      void AddData(const double *data, const unsigned int count);
      void ComputeTransform();
      void ComputeInverse();

      TNT::Array2D<double> Transform(TNT::Array2D<double> data);
      TNT::Array2D<double> Inverse(TNT::Array2D<double> data);
      TNT::Array2D<double> TransformMatrix();
      int Dimensions() const;

    private:
      MultivariateStatistics &pairStatistics(int i, int j);
      static void checkCorrelation(double correlation, int i, int j);
      void checkRow(const TNT::Array2D<double> &data) const;

      bool p_hasTransform;
      int p_dimensions;
      TNT::Array2D<double> p_transform;
      TNT::Array2D<double> p_inverse;
      //! One accumulator per unordered pair of bands (i, j), j <= i.
      std::vector<std::unique_ptr<MultivariateStatistics> > p_statistics;
  };
}

#endif
