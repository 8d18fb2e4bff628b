#ifndef Displacement_h
#define Displacement_h

#include "SpecialPixel.h"

namespace Tavi {
  class Distance;

  /**
   * A signed length (a coordinate, or the difference of two distances), held
   * as one number in meters. It may be invalid, holding the special-pixel
   * value Null; special values given to it make it invalid. Pixels convert
   * only with a pixels-per-meter factor.
   */
  class Displacement {
    public:
      //! Any int may be handed in (and is refused when unknown), hence the fixed underlying type.
      enum Units : int {
        Meters = 0,
        Kilometers = 1,
        //! Only meaningful with a pixels-per-meter factor.
        Pixels = 2
      };

      Displacement();
      //! The unit Pixels is taken as Meters here, as there is no factor.
      Displacement(double displacement, Units distanceUnit);
      Displacement(double displacementInPixels, double pixelsPerMeter);
      Displacement(const Distance &distance);
      ~Displacement();

      // The stored value is the answer in meters; Null stays Null. The three
      // readers are inline: the geometry reads them for every pixel.
      double meters() const { return m_displacementInMeters; }
      void setMeters(double displacementInMeters);
      double kilometers() const {
        return m_displacementInMeters == Null ? Null : m_displacementInMeters / MetersPerKilometer;
      }
      void setKilometers(double displacementInKilometers);
      double pixels(double pixelsPerMeter) const;
      void setPixels(double displacementInPixels, double pixelsPerMeter);

      bool isValid() const { return m_displacementInMeters != Null; }

      Displacement operator+(const Displacement &other) const;
      Displacement operator-(const Displacement &other) const;
      Displacement operator-(const Distance &other) const;
      Displacement operator*(const double &value) const;
      Displacement operator/(const double &value) const;
      double operator/(const Displacement &other) const;

      Displacement &operator+=(const Displacement &other);
      Displacement &operator-=(const Displacement &other);
      Displacement &operator-=(const Distance &other);
      Displacement &operator*=(const double &value);
      Displacement &operator/=(const double &value);

      bool operator<(const Displacement &other) const;
      bool operator>(const Displacement &other) const;

      double displacement(Units distanceUnit) const;
      void setDisplacement(const double &displacement, Units distanceUnit);

      static constexpr double MetersPerKilometer = 1000.0;

    private:
      double m_displacementInMeters;
  };

  Displacement operator*(double value, Displacement displacement);
}

#endif
