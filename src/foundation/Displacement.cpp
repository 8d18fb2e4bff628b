/*
 * Does arithmetic and unit conversion on a signed length kept in meters, with Null marking one
 * that has no value. Values given to constructors, setters and compound operators are stored
 * through setDisplacement, which turns special values into Null and converts the unit. Arithmetic
 * between displacements tests validity first and passes Null on, while the order comparisons throw
 * for an invalid operand.
 */
#include "Displacement.h"

#include <QString>

#include "Distance.h"
#include "IException.h"
#include "IString.h"
#include "SpecialPixel.h"

namespace Tavi {
  namespace {
    // Every value below ValidMinimum counts as special, not just Null, so all of them end up as
    // the one Null that isValid tests for.
    bool isSpecial(double value) {
      return value < ValidMinimum;
    }

    QString comparisonNotInitialized(const QString &op) {
      return "Displacement has not been initialized, you must initialize it first before "
             "comparing with another displacement using [" + op + "]";
    }
  }

  Displacement::Displacement() : m_displacementInMeters(Null) {
  }

  Displacement::Displacement(double displacement, Units distanceUnit)
      : m_displacementInMeters(Null) {
    // setDisplacement throws for Pixels with an ordinary value, so the unit is replaced before the
    // call.
    setDisplacement(displacement, distanceUnit == Pixels ? Meters : distanceUnit);
  }

  // A plain number as second argument selects this constructor, as only a Units value selects the
  // other: Displacement(10.0, 2) is 10 pixels at 2 per meter, so 5 meters.
  Displacement::Displacement(double displacementInPixels, double pixelsPerMeter)
      : m_displacementInMeters(Null) {
    setPixels(displacementInPixels, pixelsPerMeter);
  }

  Displacement::Displacement(const Distance &distance) : m_displacementInMeters(Null) {
    setDisplacement(distance.meters(), Meters);
  }

  Displacement::~Displacement() {
  }

  void Displacement::setMeters(double displacementInMeters) {
    setDisplacement(displacementInMeters, Meters);
  }

  void Displacement::setKilometers(double displacementInKilometers) {
    setDisplacement(displacementInKilometers, Kilometers);
  }

  double Displacement::pixels(double pixelsPerMeter) const {
    return meters() * pixelsPerMeter;
  }

  void Displacement::setPixels(double displacementInPixels, double pixelsPerMeter) {
    // A special pixel count divided by the factor would no longer look
    // special, so it is kept as the "no value" it stands for.
    setDisplacement(isSpecial(displacementInPixels) ? Null : displacementInPixels / pixelsPerMeter,
                    Meters);
  }


  Displacement Displacement::operator+(const Displacement &other) const {
    // Adding to Null would give a number that need not equal Null and could pass as valid, so the
    // operands are tested before the sum.
    if (!isValid() || !other.isValid()) {
      return Displacement();
    }
    return Displacement(meters() + other.meters(), Meters);
  }

  Displacement Displacement::operator-(const Displacement &other) const {
    if (!isValid() || !other.isValid()) {
      return Displacement();
    }
    return Displacement(meters() - other.meters(), Meters);
  }

  Displacement Displacement::operator-(const Distance &other) const {
    // The explicit conversion picks the Displacement overload; with other passed as it is, this
    // operator would call itself without end.
    return *this - Displacement(other);
  }

  Displacement Displacement::operator*(const double &value) const {
    if (!isValid() || isSpecial(value)) {
      return Displacement();
    }
    return Displacement(meters() * value, Meters);
  }

  Displacement Displacement::operator/(const double &value) const {
    if (!isValid() || isSpecial(value)) {
      return Displacement();
    }
    return Displacement(meters() / value, Meters);
  }

  // The unit cancels out, so the result is a plain ratio: 3 kilometers over 1500 meters is 2.
  double Displacement::operator/(const Displacement &other) const {
    if (!isValid() || !other.isValid()) {
      return Null;
    }
    return meters() / other.meters();
  }

  Displacement &Displacement::operator+=(const Displacement &other) {
    // Null goes through setDisplacement as a special value, so one invalid operand makes this
    // object invalid, and further arithmetic keeps it so until a new value is set.
    setDisplacement(isValid() && other.isValid() ? meters() + other.meters() : Null, Meters);
    return *this;
  }

  Displacement &Displacement::operator-=(const Displacement &other) {
    setDisplacement(isValid() && other.isValid() ? meters() - other.meters() : Null, Meters);
    return *this;
  }

  Displacement &Displacement::operator-=(const Distance &other) {
    return *this -= Displacement(other);
  }

  Displacement &Displacement::operator*=(const double &value) {
    setDisplacement(isValid() && !isSpecial(value) ? meters() * value : Null, Meters);
    return *this;
  }

  Displacement &Displacement::operator/=(const double &value) {
    setDisplacement(isValid() && !isSpecial(value) ? meters() / value : Null, Meters);
    return *this;
  }

  bool Displacement::operator<(const Displacement &other) const {
    if (!isValid() || !other.isValid()) {
      throw IException(IException::ProgrammerError, comparisonNotInitialized("<"), TAVI_FILEINFO);
    }
    return meters() < other.meters();
  }

  bool Displacement::operator>(const Displacement &other) const {
    if (!isValid() || !other.isValid()) {
      throw IException(IException::ProgrammerError, comparisonNotInitialized(">"), TAVI_FILEINFO);
    }
    return meters() > other.meters();
  }

  double Displacement::displacement(Units distanceUnit) const {
    // Tested before the division, which would turn Null into some other number; an invalid
    // displacement thus returns Null even for Pixels, where a valid one throws.
    if (m_displacementInMeters == Null) {
      return Null;
    }
    switch (distanceUnit) {
      case Meters:
        return m_displacementInMeters;
      case Kilometers:
        return m_displacementInMeters / MetersPerKilometer;
      case Pixels:
        throw IException(IException::ProgrammerError,
                         "Cannot call displacement with pixels, ask for another unit",
                         TAVI_FILEINFO);
    }
    // Reached when the int held in distanceUnit matches no enumerator, such as a cast 7.
    throw IException(IException::ProgrammerError,
                     "Displacement does not understand the enumerated value [" +
                     toString(static_cast<int>(distanceUnit)) + "] as a unit",
                     TAVI_FILEINFO);
  }

  void Displacement::setDisplacement(const double &displacement, Units distanceUnit) {
    // Tested in the given unit, before conversion, so a special value never gets scaled and is
    // stored as Null whatever the unit. An ordinary 2.5 kilometers is stored as 2500.
    if (isSpecial(displacement)) {
      m_displacementInMeters = Null;
      return;
    }
    switch (distanceUnit) {
      case Meters:
        m_displacementInMeters = displacement;
        return;
      case Kilometers:
        m_displacementInMeters = displacement * MetersPerKilometer;
        return;
      case Pixels:
        throw IException(IException::ProgrammerError,
                         "Cannot setDisplacement with pixels, must convert to another unit first",
                         TAVI_FILEINFO);
    }
    throw IException(IException::ProgrammerError,
                     "Displacement does not understand the enumerated value [" +
                     toString(static_cast<int>(distanceUnit)) + "] as a unit",
                     TAVI_FILEINFO);
  }

  Displacement operator*(double value, Displacement displacement) {
    return displacement * value;
  }
}
