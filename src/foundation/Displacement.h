#ifndef Displacement_h
#define Displacement_h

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

      double meters() const;
      void setMeters(double displacementInMeters);
      double kilometers() const;
      void setKilometers(double displacementInKilometers);
      double pixels(double pixelsPerMeter) const;
      void setPixels(double displacementInPixels, double pixelsPerMeter);

      bool isValid() const;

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

    private:
      double m_displacementInMeters;
  };

  Displacement operator*(double value, Displacement displacement);
}

#endif
