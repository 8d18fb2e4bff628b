#ifndef Distance_h
#define Distance_h

#include <QString>

#include "SpecialPixel.h"

namespace Tavi {
  class Displacement;

  /**
   * A length that cannot be negative (a radius, a range to a target, a
   * resolution), held as one number in meters. A distance may be invalid:
   * it then holds the special-pixel value Null, and special values given to
   * it make it invalid rather than failing. Pixels are not a unit of their
   * own; only the operations that take a pixels-per-meter factor convert
   * them. The difference of two distances is a Displacement, which may be
   * negative.
   */
  class Distance {
    public:
      //! Any int may be handed in (and is refused when unknown), hence the fixed underlying type.
      enum Units : int {
        Meters = 0,
        Kilometers = 1,
        //! Only meaningful with a pixels-per-meter factor.
        Pixels = 2,
        SolarRadii = 3
      };

      Distance();
      //! The unit Pixels is taken as Meters here, as there is no factor.
      Distance(double distance, Units distanceUnit);
      Distance(double distanceInPixels, double pixelsPerMeter);
      Distance(const Distance &other);
      virtual ~Distance();

      // The stored value is the answer in meters; Null stays Null. The three
      // readers are inline: the geometry reads them for every pixel.
      double meters() const { return m_distanceInMeters; }
      void setMeters(double distanceInMeters);
      double kilometers() const {
        return m_distanceInMeters == Null ? Null : m_distanceInMeters / MetersPerKilometer;
      }
      void setKilometers(double distanceInKilometers);
      double pixels(double pixelsPerMeter) const;
      void setPixels(double distanceInPixels, double pixelsPerMeter);
      double solarRadii() const;
      void setSolarRadii(double distanceInSolarRadii);

      bool isValid() const { return m_distanceInMeters != Null; }
      QString toString() const;

      Distance &operator=(const Distance &other);

      Distance operator+(const Distance &other) const;
      Displacement operator-(const Distance &other) const;
      Distance operator*(const double &value) const;
      Distance operator/(const double &value) const;
      double operator/(const Distance &other) const;

      Distance &operator+=(const Distance &other);
      Distance &operator-=(const Distance &other);
      Distance &operator*=(const double &value);
      Distance &operator/=(const double &value);

      bool operator<(const Distance &other) const;
      bool operator>(const Distance &other) const;
      bool operator==(const Distance &other) const;

      virtual double distance(Units distanceUnit) const;
      virtual void setDistance(const double &distance, Units distanceUnit);

      static constexpr double MetersPerKilometer = 1000.0;

    private:
      double m_distanceInMeters;
  };

  Distance operator*(double value, Distance distance);
}

#endif
