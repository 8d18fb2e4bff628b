#ifndef Angle_h
#define Angle_h

#include <QString>

class QDebug;

namespace Tavi {
  /**
   * A plane angle, held as one number in radians. An angle may be invalid:
   * it then holds the special-pixel value Null, and arithmetic, text and
   * reading treat that as "no angle" instead of failing. Comparisons use a
   * small relative tolerance so that angles that went through different but
   * equivalent computations still compare equal.
   *
   * Latitude and Longitude derive from it; the geometry code of the whole
   * library passes angles around as this type.
   */
  class Angle {
    public:
      //! The unit a number given to or asked of an angle is in. Any int may be
      //! handed in (and is refused when unknown), hence the fixed underlying type.
      enum Units : int {
        Degrees = 0,
        Radians = 1
      };

      Angle();
      Angle(double angle, Units unit);
      //! Reads degree-minute-second text such as "-10 30 15.5".
      explicit Angle(QString angle);
      Angle(const Angle &other);
      virtual ~Angle();

      bool isValid() const;
      static Angle fullRotation();

      Angle &operator=(const Angle &other);

      Angle operator+(const Angle &other) const;
      Angle operator-(const Angle &other) const;
      Angle operator*(double value) const;
      Angle operator/(double value) const;
      double operator/(const Angle &other) const;

      bool operator<(const Angle &other) const;
      bool operator>(const Angle &other) const;
      bool operator<=(const Angle &other) const;
      bool operator==(const Angle &other) const;

      virtual QString toString(bool includeUnits = true) const;

      //! The size of one full turn in the given unit.
      double unitWrapValue(const Units &unit) const;

      virtual double angle(const Units &unit) const;
      virtual void setAngle(const double &angle, const Units &unit);

      //! The value in degrees; Null for an invalid angle.
      double degrees() const {
        return angle(Degrees);
      }
      //! The value in radians; Null for an invalid angle.
      double radians() const {
        return angle(Radians);
      }

    protected:
      /**
       * Whether two numbers are equal within the relative tolerance all
       * angle comparisons use; zero equals only zero.
       */
      static bool tolerantlyEqual(double first, double second);

    private:
      double m_radians;
  };

  Angle operator*(double value, Angle angle);

  QDebug operator<<(QDebug debug, const Angle &angle);
}

#endif
