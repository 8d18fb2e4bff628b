/*
 * Does arithmetic and unit conversion on a length kept in meters that is either Null, for no
 * value, or not negative. Values given to it, copies included, go through setDistance, which turns
 * special values into Null and throws for other negative ones. Subtracting two distances with
 * operator- therefore yields a signed Displacement, while the compound operators must stay within
 * the range of a Distance.
 */
#include "Distance.h"

#include "Displacement.h"
#include "IException.h"
#include "IString.h"
#include "SpecialPixel.h"

namespace Tavi {
  namespace {
    // Reading and setting use the same factor, so 2 solar radii are stored as 1.39198e9 meters and
    // read back as 2.
    const double MetersPerSolarRadius = 6.9599e8;

    bool isSpecial(double value) {
      return value < ValidMinimum;
    }

    QString comparisonNotInitialized(const QString &op) {
      return "Distance has not been initialized, you must initialize it first before comparing "
             "with another distance using [" + op + "]";
    }
  }

  Distance::Distance() : m_distanceInMeters(Null) {
  }

  Distance::Distance(double distance, Units distanceUnit) : m_distanceInMeters(Null) {
    // With no factor at hand Pixels is read as Meters, so 5 pixels become 5 meters; setDistance
    // itself would throw.
    setDistance(distance, distanceUnit == Pixels ? Meters : distanceUnit);
  }

  Distance::Distance(double distanceInPixels, double pixelsPerMeter) : m_distanceInMeters(Null) {
    setPixels(distanceInPixels, pixelsPerMeter);
  }

  Distance::Distance(const Distance &other) : m_distanceInMeters(Null) {
    // An invalid source hands over Null, which setDistance stores as Null, so copying one does not
    // throw.
    setDistance(other.meters(), Meters);
  }

  Distance::~Distance() {
    m_distanceInMeters = Null;
  }

  void Distance::setMeters(double distanceInMeters) {
    setDistance(distanceInMeters, Meters);
  }

  void Distance::setKilometers(double distanceInKilometers) {
    setDistance(distanceInKilometers, Kilometers);
  }

  double Distance::pixels(double pixelsPerMeter) const {
    return meters() * pixelsPerMeter;
  }

  void Distance::setPixels(double distanceInPixels, double pixelsPerMeter) {
    // A special pixel count divided by the factor would no longer look
    // special, so it is kept as the "no value" it stands for.
    setDistance(isSpecial(distanceInPixels) ? Null : distanceInPixels / pixelsPerMeter, Meters);
  }

  double Distance::solarRadii() const {
    return distance(SolarRadii);
  }

  void Distance::setSolarRadii(double distanceInSolarRadii) {
    setDistance(distanceInSolarRadii, SolarRadii);
  }


  QString Distance::toString() const {
    // An invalid distance gives a null string, so a caller can tell it from 0 meters.
    if (!isValid()) {
      return QString();
    }
    // The namespace is named because the member toString, which takes no arguments, hides the free
    // function in this scope.
    return Tavi::toString(meters(), 14) + " meters";
  }

  Distance &Distance::operator=(const Distance &other) {
    if (this != &other) {
      setDistance(other.meters(), Meters);
    }
    return *this;
  }

  Distance Distance::operator+(const Distance &other) const {
    if (!isValid() || !other.isValid()) {
      return Distance();
    }
    return Distance(meters() + other.meters(), Meters);
  }

  Displacement Distance::operator-(const Distance &other) const {
    if (!isValid() || !other.isValid()) {
      return Displacement();
    }
    // The difference may be negative, which Displacement can hold and Distance cannot: 3 meters
    // minus 5 meters is -2 meters.
    return Displacement(meters() - other.meters(), Displacement::Meters);
  }

  Distance Distance::operator*(const double &value) const {
    if (!isValid() || isSpecial(value)) {
      return Distance();
    }
    // The constructor applies the sign rule to the product, so 3 meters times -2 throws.
    return Distance(meters() * value, Meters);
  }

  Distance Distance::operator/(const double &value) const {
    if (!isValid() || isSpecial(value)) {
      return Distance();
    }
    return Distance(meters() / value, Meters);
  }

  double Distance::operator/(const Distance &other) const {
    if (!isValid() || !other.isValid()) {
      return Null;
    }
    return meters() / other.meters();
  }

  Distance &Distance::operator+=(const Distance &other) {
    setDistance(isValid() && other.isValid() ? meters() + other.meters() : Null, Meters);
    return *this;
  }

  Distance &Distance::operator-=(const Distance &other) {
    // Unlike operator-, the result stays a Distance: 3 meters less 5 meters throws from
    // setDistance and leaves this object at 3.
    setDistance(isValid() && other.isValid() ? meters() - other.meters() : Null, Meters);
    return *this;
  }

  Distance &Distance::operator*=(const double &value) {
    setDistance(isValid() && !isSpecial(value) ? meters() * value : Null, Meters);
    return *this;
  }

  Distance &Distance::operator/=(const double &value) {
    setDistance(isValid() && !isSpecial(value) ? meters() / value : Null, Meters);
    return *this;
  }

  bool Distance::operator<(const Distance &other) const {
    // Null would compare like a number and give an invalid distance a place in the order, so both
    // operands are tested first.
    if (!isValid() || !other.isValid()) {
      throw IException(IException::ProgrammerError, comparisonNotInitialized("<"), TAVI_FILEINFO);
    }
    return meters() < other.meters();
  }

  bool Distance::operator>(const Distance &other) const {
    if (!isValid() || !other.isValid()) {
      throw IException(IException::ProgrammerError, comparisonNotInitialized(">"), TAVI_FILEINFO);
    }
    return meters() > other.meters();
  }

  bool Distance::operator==(const Distance &other) const {
    // There is no validity test here, unlike in < and >: two invalid distances both hold Null and
    // are equal, and an invalid one differs from a valid one.
    return meters() == other.meters();
  }

  double Distance::distance(Units distanceUnit) const {
    if (m_distanceInMeters == Null) {
      return Null;
    }
    switch (distanceUnit) {
      case Meters:
        return m_distanceInMeters;
      case Kilometers:
        return m_distanceInMeters / MetersPerKilometer;
      case SolarRadii:
        return m_distanceInMeters / MetersPerSolarRadius;
      case Pixels:
        throw IException(IException::ProgrammerError,
                         "Cannot call distance() with pixels, ask for another unit", TAVI_FILEINFO);
    }
    throw IException(IException::ProgrammerError,
                     "Distance does not understand the enumerated value [" +
                     Tavi::toString(static_cast<int>(distanceUnit)) + "] as a unit",
                     TAVI_FILEINFO);
  }

  void Distance::setDistance(const double &distance, Units distanceUnit) {
    // Special values are taken out before the sign test below, so they make the distance invalid
    // instead of throwing.
    if (isSpecial(distance)) {
      m_distanceInMeters = Null;
      return;
    }

    // Converted in a local so that the member is written only after the unit and the sign have
    // been accepted; a throw leaves the old value in place.
    double distanceInMeters = distance;
    switch (distanceUnit) {
      case Meters:
        break;
      case Kilometers:
        distanceInMeters = distance * MetersPerKilometer;
        break;
      case SolarRadii:
        distanceInMeters = distance * MetersPerSolarRadius;
        break;
      case Pixels:
        throw IException(IException::ProgrammerError,
                         "Cannot setDistance with pixels, must convert to another unit first",
                         TAVI_FILEINFO);
      default:
        throw IException(IException::ProgrammerError,
                         "Distance does not understand the enumerated value [" +
                         Tavi::toString(static_cast<int>(distanceUnit)) + "] as a unit",
                         TAVI_FILEINFO);
    }

    if (distanceInMeters < 0.0) {
      throw IException(IException::ProgrammerError,
                       "Negative distances are not supported, the value [" +
                       Tavi::toString(distanceInMeters, 14) +
                       " meters] cannot be stored in the Distance class",
                       TAVI_FILEINFO);
    }
    m_distanceInMeters = distanceInMeters;
  }

  Distance operator*(double value, Distance distance) {
    // The operands are swapped to reach the member operator, with its handling of invalid operands
    // and negative results.
    return distance * value;
  }
}
