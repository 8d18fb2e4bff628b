#ifndef GruenTypes_h
#define GruenTypes_h

#include <cmath>

#include <tnt_array1d.h>
#include <tnt_array2d.h>

#include "IString.h"
#include "SpecialPixel.h"

namespace Tavi {
  //! The dense matrix and vector of the adaptive matcher.
  typedef TNT::Array2D<double> GMatrix;
  typedef TNT::Array1D<double> GVector;

  /**
   * A position: image line and sample, or latitude and longitude in degrees
   * for a ground position. It exists ("is valid") when neither field is a
   * special pixel value.
   */
  struct Coordinate {
    Coordinate() : y(Null), x(Null) {}
    Coordinate(double line, double sample) : y(line), x(sample) {}
    bool isValid() const { return !(IsSpecial(y) || IsSpecial(x)); }
    void setLatLon(double latitude, double longitude) {
      y = latitude;
      x = longitude;
    }
    void setLineSamp(double line, double sample) {
      y = line;
      x = sample;
    }
    double getLatitude() const { return y; }
    double getLongitude() const { return x; }
    double getLine() const { return y; }
    double getSample() const { return x; }

    double y;
    double x;
  };

  //! The pattern (left) and search (right) positions of one match.
  struct PointPair {
    PointPair() : left(), right() {}
    explicit PointPair(const Coordinate &pointLeft, const Coordinate &pointRight = Coordinate())
        : left(pointLeft), right(pointRight) {}
    bool isValid() const { return left.isValid() && right.isValid(); }

    Coordinate left;
    Coordinate right;
  };

  //! Maps search DNs to pattern DNs: pattern = (1 + gain) * search + shift.
  struct Radiometric {
    Radiometric() : shift(0.0), gain(0.0) {}
    Radiometric(double shiftValue, double gainValue) : shift(shiftValue), gain(gainValue) {}

    double shift;
    double gain;
  };

  /**
   * An affine transform of chip offsets with its radiometry. The matrix is
   * 3 x 3; TNT arrays share their storage when copied, so a transform's
   * copies and assignments copy the values, and no two transforms ever
   * share a matrix.
   */
  class AffineRadio {
    public:
      AffineRadio();
      AffineRadio(const AffineRadio &other);
      //! The increment of eight solved parameters (translation, scale, shear per axis; shift; gain).
      explicit AffineRadio(const GVector &alpha);
      AffineRadio &operator=(const AffineRadio &other);

      //! Sets the increment of eight parameters in place.
      void setIncrement(const double alpha[8]);
      //! Adds an increment's affine terms and radiometry.
      void addIncrement(const AffineRadio &increment);
      //! Moves the transform's result by a translation applied after it.
      void translate(double sample, double line);
      void setIdentity();

      GMatrix matrix;
      Radiometric radiometric;
  };

  //! The convergence tolerances of the translations, scales and shears.
  struct AffineTolerances {
    double translation;
    double scale;
    double shear;
  };

  //! The error analysis of a converged fit.
  struct FitAnalysis {
    FitAnalysis() : points(0), variance(0.0), status(-1) {
      eigenvalues[0] = eigenvalues[1] = 999.0;
      shiftVariances[0] = shiftVariances[1] = 999.0;
    }
    double magnitude() const {
      return std::sqrt(eigenvalues[0] * eigenvalues[0] + eigenvalues[1] * eigenvalues[1]);
    }

    BigInt points;
    double variance;
    double eigenvalues[2];
    double shiftVariances[2];
    int status;
  };

  //! The state and result of one registration.
  struct MatchPoint {
    MatchPoint() : pair(), transform(), analysis(), iterations(0), status(-1) {}
    explicit MatchPoint(const AffineRadio &seed)
        : pair(), transform(seed), analysis(), iterations(0), status(-1) {}
    double getEigen() const { return analysis.magnitude(); }
    double getAffineDistance() const {
      const double m13 = transform.matrix[0][2];
      const double m23 = transform.matrix[1][2];
      return std::sqrt(m13 * m13 + m23 * m23);
    }

    PointPair pair;
    AffineRadio transform;
    FitAnalysis analysis;
    int iterations;
    int status;
  };
}

#endif
