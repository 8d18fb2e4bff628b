/*
 * Keeps a latitude as a planetocentric angle and converts it to and from planetographic form with
 * the body's equatorial and polar radii. The constructors, assignment and both setters pass values
 * to setAngle, which refuses latitudes past a pole unless the error setting permits them. The
 * error setting, and for planetographic input the radii, must therefore be in place before a value
 * is set. Radii come from the caller or from a mapping group, and each object owns its own copies.
 */
#include "Latitude.h"

#include <cmath>

#include "Distance.h"
#include "IException.h"
#include "IString.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"
#include "TProjection.h"

namespace Tavi {
  namespace {
    //! The double-precision machine epsilon, taken as degrees to widen ranges.
    const double RangeWidening = 2.220446049250313e-16;

    struct BodyRadii {
      Distance equatorial;
      Distance polar;
    };

    Distance radius(const PvlGroup &group, const QString &name) {
      // A unit written with the keyword is ignored: radii are meters.
      return Distance(toDouble(group.findKeyword(name)[0]), Distance::Meters);
    }

    BodyRadii radiiFromGroup(const PvlGroup &group) {
      return BodyRadii{radius(group, "EquatorialRadius"), radius(group, "PolarRadius")};
    }

    BodyRadii radiiFromMapping(const PvlGroup &mapping) {
      // The group's own radii are used only when both are present. With just one of them, both
      // come from the target's name, so radii from two sources are never mixed.
      if (mapping.hasKeyword("EquatorialRadius") && mapping.hasKeyword("PolarRadius")) {
        return radiiFromGroup(mapping);
      }
      return radiiFromGroup(TProjection::TargetRadii(mapping.findKeyword("TargetName")[0]));
    }

    Latitude::CoordinateType latitudeTypeFromMapping(const PvlGroup &mapping) {
      const QString latitudeType = mapping.findKeyword("LatitudeType")[0];
      // The comparison is exact, case included; any other text ends in the error below.
      if (latitudeType == "Planetocentric") {
        return Latitude::Planetocentric;
      }
      if (latitudeType == "Planetographic") {
        return Latitude::Planetographic;
      }
      throw IException(IException::ProgrammerError,
                       "Latitude type [" + latitudeType + "] is not recognized", TAVI_FILEINFO);
    }

    bool isPastPole(const Angle &latitude) {
      // Exactly 90 and -90 degrees are the poles themselves and do not count as past them.
      return latitude > Angle(90.0, Angle::Degrees) || latitude < Angle(-90.0, Angle::Degrees);
    }

    IException outsideConvertibleRange(const char *file, int line) {
      // The file and line are handed in so that the error names the place that throws, not this
      // helper.
      return IException(IException::ProgrammerError,
                        "Latitudes outside of the -90/90 range cannot be converted between "
                        "Planetographic and Planetocentric",
                        file, line);
    }

    IException invalidPlanetographic(const char *file, int line) {
      return IException(IException::ProgrammerError,
                        "Invalid planetographic latitudes are not currently supported", file, line);
    }
  }

  // A default latitude has no radii, so asking it for a planetographic value throws.
  Latitude::Latitude() : Angle(), m_errors(PermitPastPole) {
  }

  Latitude::Latitude(double latitude, Angle::Units latitudeUnits, ErrorChecking errors)
      : Angle(), m_errors(errors) {
    // The number is taken as planetocentric and no radii are stored. The error setting is already
    // initialised here, as setAngle reads it.
    setPlanetocentric(latitude, latitudeUnits);
  }

  Latitude::Latitude(Angle latitude, ErrorChecking errors) : Angle(), m_errors(errors) {
    setPlanetocentric(latitude.angle(Angle::Radians), Angle::Radians);
  }

  Latitude::Latitude(double latitude, Distance equatorialRadius, Distance polarRadius,
                     CoordinateType latType, Angle::Units latitudeUnits, ErrorChecking errors)
      : Angle(latitude, latitudeUnits), m_errors(errors) {
    // The radii are stored before the switch because setPlanetographic needs them. The base
    // constructor cannot reach setAngle of this class, so the pole check happens in the setter
    // calls below.
    setRadii(equatorialRadius, polarRadius);

    switch (latType) {
      case Planetocentric:
        setPlanetocentric(latitude, latitudeUnits);
        return;
      case Planetographic:
        setPlanetographic(latitude, latitudeUnits);
        return;
    }
    // Reached only if latType was cast from a number that matches neither enumerator, since both
    // cases return.
    throw IException(IException::ProgrammerError,
                     "Enumeration value [" + Tavi::toString(static_cast<int>(latType)) +
                     "] is not a valid CoordinateType",
                     TAVI_FILEINFO);
  }

  Latitude::Latitude(double latitude, PvlGroup mapping, Angle::Units latitudeUnits,
                     ErrorChecking errors)
      : Angle(latitude, latitudeUnits), m_errors(errors) {
    setFromMapping(latitude, latitudeUnits, mapping);
  }

  Latitude::Latitude(Angle latitude, PvlGroup mapping, ErrorChecking errors)
      : Angle(latitude), m_errors(errors) {
    setFromMapping(latitude.angle(Angle::Radians), Angle::Radians, mapping);
  }

  Latitude::Latitude(const Latitude &other) : Angle(other), m_errors(other.m_errors) {
    // The radii are copied into new objects, so neither latitude depends on the lifetime of the
    // other.
    if (other.hasRadii()) {
      setRadii(*other.m_equatorialRadius, *other.m_polarRadius);
    }
  }

  Latitude::~Latitude() {
  }

  Latitude &Latitude::operator=(const Latitude &other) {
    // Without this test, assigning an object to itself would delete the radii before they could be
    // copied.
    if (this == &other) {
      return *this;
    }
    // Clearing first means that a source without radii leaves this object without them too, and
    // not with its old ones.
    m_equatorialRadius.reset();
    m_polarRadius.reset();
    if (other.hasRadii()) {
      setRadii(*other.m_equatorialRadius, *other.m_polarRadius);
    }
    // The error setting must be taken over before the value. Otherwise a latitude past the pole,
    // permitted in the source, could be refused under this object's former setting.
    m_errors = other.m_errors;
    setPlanetocentric(other.planetocentric(Angle::Radians), Angle::Radians);
    return *this;
  }

  double Latitude::planetocentric(Angle::Units units) const {
    return angle(units);
  }

  void Latitude::setPlanetocentric(double latitude, Angle::Units units) {
    setAngle(latitude, units);
  }

  double Latitude::planetographic(Angle::Units units) const {
    if (!hasUsableRadii()) {
      throw IException(IException::ProgrammerError,
                       "Latitude [" + Tavi::toString(angle(Angle::Degrees), 14) +
                       " degrees] cannot be converted to Planetographic without the planetary "
                       "radii, please use the other Latitude constructor",
                       TAVI_FILEINFO);
    }
    if (!isValid()) {
      throw invalidPlanetographic(TAVI_FILEINFO);
    }
    if (isPastPole(*this)) {
      throw outsideConvertibleRange(TAVI_FILEINFO);
    }

    // The tangent is multiplied by the squared ratio of equatorial to polar radius. With a ratio
    // of 2, 45 degrees becomes atan(4), about 75.96 degrees; on a sphere the ratio is 1 and the
    // latitude keeps its value.
    const double radiiRatio = *m_equatorialRadius / *m_polarRadius;
    const double planetographic =
        std::atan(radiiRatio * (std::tan(angle(Angle::Radians)) * radiiRatio));
    // The temporary latitude only converts the units. It permits values past the pole, so rounding
    // near 90 degrees cannot make it throw.
    return Latitude(planetographic, Angle::Radians, PermitPastPole).angle(units);
  }

  void Latitude::setPlanetographic(double latitude, Angle::Units units) {
    if (!hasUsableRadii()) {
      throw IException(IException::ProgrammerError,
                       "Latitude [" + Tavi::toString(latitude, 14) +
                       "] cannot be converted to Planetocentic without the planetary radii, "
                       "please use the other Latitude constructor",
                       TAVI_FILEINFO);
    }
    // This test has to stand here because setAngle lets values below ValidMinimum through without
    // a pole check.
    if (latitude < ValidMinimum) {
      throw invalidPlanetographic(TAVI_FILEINFO);
    }
    const Angle planetographic(latitude, units);
    // Planetographic input past a pole is refused even when the error setting permits it, because
    // the conversion holds only from -90 to 90 degrees.
    if (isPastPole(planetographic)) {
      throw outsideConvertibleRange(TAVI_FILEINFO);
    }

    // The inverse of the ratio in planetographic: with a polar radius half the equatorial one, 45
    // degrees becomes atan(0.25), about 14.04 degrees.
    const double radiiRatio = *m_polarRadius / *m_equatorialRadius;
    const double planetographicRadians = planetographic.angle(Angle::Radians);
    double planetocentricRadians =
        std::atan(radiiRatio * (radiiRatio * std::tan(planetographicRadians)));

    // Both latitudes lie in the same hemisphere: the sign is taken from the
    // planetographic value, so rounding of the tangent cannot flip it.
    if ((planetocentricRadians > 0.0) != (planetographicRadians > 0.0)) {
      planetocentricRadians = -planetocentricRadians;
    }
    setPlanetocentric(planetocentricRadians, Angle::Radians);
  }

  void Latitude::setAngle(double angle, const Angle::Units &units) {
    // The setting is tested as a bit mask. Values below ValidMinimum skip the pole check and are
    // stored as they are.
    const bool permitPastPole = (m_errors & PermitPastPole) == PermitPastPole;
    if (angle >= ValidMinimum && !permitPastPole) {
      const Angle latitude(angle, units);
      if (isPastPole(latitude)) {
        throw IException(IException::ProgrammerError,
                         "Latitudes past 90 degrees are not valid. The latitude [" +
                         Tavi::toString(latitude.angle(Angle::Degrees), 14) +
                         " degrees] is not allowed",
                         TAVI_FILEINFO);
      }
    }
    // The base version is named explicitly; a plain call would come back to this method without
    // end.
    Angle::setAngle(angle, units);
  }

  bool Latitude::inRange(Latitude min, Latitude max) const {
    // Equal bounds are allowed and describe a range of one latitude.
    if (min > max) {
      throw IException(IException::UserError,
                       "Minimum latitude [" + Tavi::toString(min.angle(Angle::Degrees), 14) +
                       "] degrees is greater than maximum latitude [" +
                       Tavi::toString(max.angle(Angle::Degrees), 14) + "] degrees",
                       TAVI_FILEINFO);
    }

    const Angle widening(RangeWidening, Angle::Degrees);
    // The widened bounds permit values past the pole, since a range that ends at 90 degrees would
    // otherwise throw here.
    const Latitude lowerBound(min - widening, PermitPastPole);
    const Latitude upperBound(max + widening, PermitPastPole);
    return (*this > lowerBound || *this == lowerBound) &&
           (*this < upperBound || *this == upperBound);
  }

  Latitude Latitude::add(Angle angleToAdd, Distance equatorialRadius, Distance polarRadius,
                         CoordinateType latType) const {
    switch (latType) {
      case Planetocentric: {
        // The sum is formed in the system named by latType, and the result takes the given radii
        // and this object's error setting. A sum past the pole therefore throws unless that
        // setting permits it.
        const Angle sum = Angle(planetocentric(Angle::Radians), Angle::Radians) + angleToAdd;
        return Latitude(sum.angle(Angle::Radians), equatorialRadius, polarRadius,
                        Planetocentric, Angle::Radians, m_errors);
      }
      case Planetographic: {
        // This object's own radii give the starting value, so they must be usable, while the given
        // radii convert the sum back. A planetographic sum past a pole throws under either error
        // setting.
        const Angle sum = Angle(planetographic(Angle::Radians), Angle::Radians) + angleToAdd;
        return Latitude(sum.angle(Angle::Radians), equatorialRadius, polarRadius,
                        Planetographic, Angle::Radians, m_errors);
      }
    }
    // Reached only when latType holds neither enumerator; the result is then a default latitude
    // without radii.
    return Latitude();
  }

  Latitude Latitude::add(Angle angleToAdd, PvlGroup mapping) const {
    const BodyRadii radii = radiiFromMapping(mapping);
    return add(angleToAdd, radii.equatorial, radii.polar, latitudeTypeFromMapping(mapping));
  }

  void Latitude::setRadii(const Distance &equatorialRadius, const Distance &polarRadius) {
    // The object owns these copies, and reset releases the ones they replace.
    m_equatorialRadius.reset(new Distance(equatorialRadius));
    m_polarRadius.reset(new Distance(polarRadius));
  }

  bool Latitude::hasRadii() const {
    return m_equatorialRadius && m_polarRadius;
  }

  bool Latitude::hasUsableRadii() const {
    // Invalid radii would turn the radii ratio into a meaningless number
    // (Null over Null is 1), so they count as no radii at all.
    return hasRadii() && m_equatorialRadius->isValid() && m_polarRadius->isValid();
  }

  void Latitude::setFromMapping(double latitude, const Angle::Units &units,
                                const PvlGroup &mapping) {
    const BodyRadii radii = radiiFromMapping(mapping);
    // The radii go in before the value, as the planetographic setter cannot work without them. A
    // latitude type that is not recognized throws before a setter is called.
    setRadii(radii.equatorial, radii.polar);
    if (latitudeTypeFromMapping(mapping) == Planetographic) {
      setPlanetographic(latitude, units);
    }
    else {
      setPlanetocentric(latitude, units);
    }
  }
}
