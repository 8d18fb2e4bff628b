/*
 * Holds a value in radians and converts it where a number enters or leaves: setAngle() checks and
 * converts on the way in, angle() converts on the way out. Both are virtual, and arithmetic,
 * assignment and comparisons read through angle() rather than the stored field, so an override in
 * a derived class affects them too. Arithmetic tests validity first and builds a plain Angle from
 * the result, while the orderings rest on the same tolerant equality as ==.
 */
#include "Angle.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

#include "IException.h"
#include "IString.h"
#include "SpecialPixel.h"

namespace Tavi {
  namespace {
    // The two factors are rounded separately, so a value set and read back in degrees may differ
    // in its last bits; the relative tolerance below absorbs such differences.
    const double DegreesToRadians = 0.017453292519943295;
    const double RadiansToDegrees = 57.29577951308232;
    const double FullTurnInRadians = 6.283185307179586;
    const double RelativeTolerance = 1e-12;

    // Returns the exception instead of throwing it, so that the throw stands in the caller, after
    // its switch, and carries the caller's file and line.
    IException unknownUnit(Angle::Units unit, const char *file, int line) {
      return IException(IException::ProgrammerError,
                        "Angle can not interpret the enumerated value [" +
                        toString(static_cast<int>(unit)) + "] as a unit",
                        file, line);
    }
  }

  Angle::Angle() : m_radians(Null) {
  }

  Angle::Angle(double angle, Units unit) : m_radians(Null) {
    // In a constructor the virtual call reaches this class's own setter,
    // which is what a plain angle is made with.
    setAngle(angle, unit);
  }

  Angle::Angle(QString angle) : m_radians(Null) {
    const QString::SectionFlags skipEmpty = QString::SectionSkipEmpty;
    bool degreesRead = false;
    bool minutesRead = false;
    bool secondsRead = false;
    double degrees = angle.section(' ', 0, 0, skipEmpty).toDouble(&degreesRead);
    double minutes = angle.section(' ', 1, 1, skipEmpty).toDouble(&minutesRead);
    double seconds = angle.section(' ', 2, 2, skipEmpty).toDouble(&secondsRead);

    if (!(degreesRead && minutesRead && secondsRead)) {
      throw IException(IException::ProgrammerError,
                       "[" + angle + "] is not a vaid input to Angle. It needs to be of the form: "
                       "\"dd mm ss.ss\"",
                       TAVI_FILEINFO);
    }

    // The sign of the degrees governs the whole value, so "-10 30 0" is
    // -10.5 degrees; "-0" is not below zero and cannot carry a sign.
    if (degrees < 0) {
      minutes = -minutes;
      seconds = -seconds;
    }
    // For "10 30 36" this is 30 / 60 + 10 + 36 / 3600 = 10.51 degrees.
    setAngle((minutes / 60.0 + degrees) + seconds / 3600.0, Degrees);
  }

  Angle::Angle(const Angle &other) : m_radians(other.m_radians) {
  }

  Angle::~Angle() {
    m_radians = Null;
  }

  bool Angle::isValid() const {
    return m_radians != Null;
  }

  Angle Angle::fullRotation() {
    return Angle(360.0, Degrees);
  }

  // Unlike the copy constructor, assignment goes through the virtual setter, so a derived class
  // can check or adjust the value. An invalid source arrives as Null and makes this angle invalid.
  Angle &Angle::operator=(const Angle &other) {
    setAngle(other.angle(Radians), Radians);
    return *this;
  }

  Angle Angle::operator+(const Angle &other) const {
    // Null is itself a number, so it has to be caught before the sum. The sum is not wrapped: 350
    // plus 20 degrees gives 370 degrees.
    if (!isValid() || !other.isValid()) {
      return Angle();
    }
    return Angle(angle(Radians) + other.angle(Radians), Radians);
  }

  Angle Angle::operator-(const Angle &other) const {
    if (!isValid() || !other.isValid()) {
      return Angle();
    }
    return Angle(angle(Radians) - other.angle(Radians), Radians);
  }

  Angle Angle::operator*(double value) const {
    if (!isValid()) {
      return Angle();
    }
    return Angle(angle(Radians) * value, Radians);
  }

  Angle Angle::operator/(double value) const {
    if (!isValid()) {
      return Angle();
    }
    return Angle(angle(Radians) / value, Radians);
  }

  double Angle::operator/(const Angle &other) const {
    if (!isValid() || !other.isValid()) {
      return Null;
    }
    return angle(Radians) / other.angle(Radians);
  }

  bool Angle::operator<(const Angle &other) const {
    if (!isValid() || !other.isValid()) {
      throw IException(IException::ProgrammerError,
                       "Cannot compare a invalid angles with the < operator", TAVI_FILEINFO);
    }
    // Values within the tolerance are neither less nor greater: 1 and 1 + 1e-13 radians differ by
    // less than 1e-12 and so count as equal.
    return angle(Radians) < other.angle(Radians) && !(*this == other);
  }

  bool Angle::operator>(const Angle &other) const {
    if (!isValid() || !other.isValid()) {
      throw IException(IException::ProgrammerError,
                       "Cannot compare a invalid angles with the > operator", TAVI_FILEINFO);
    }
    return angle(Radians) > other.angle(Radians) && !(*this == other);
  }

  bool Angle::operator<=(const Angle &other) const {
    // The < runs first and throws for an invalid angle, so <= refuses one as well.
    return *this < other || *this == other;
  }

  bool Angle::operator==(const Angle &other) const {
    return tolerantlyEqual(angle(Radians), other.angle(Radians));
  }

  QString Angle::toString(bool includeUnits) const {
    if (!isValid()) {
      return QString();
    }
    // The namespace has to be named, because the member toString() hides the free function of that
    // name.
    QString text = Tavi::toString(angle(Degrees), 14);
    if (includeUnits) {
      text += " degrees";
    }
    return text;
  }

  double Angle::unitWrapValue(const Units &unit) const {
    switch (unit) {
      case Degrees:
        return 360.0;
      case Radians:
        return FullTurnInRadians;
    }
    throw unknownUnit(unit, TAVI_FILEINFO);
  }

  double Angle::angle(const Units &unit) const {
    // Null goes out unconverted, whatever the unit, because callers recognise it by exact
    // comparison.
    if (m_radians == Null) {
      return Null;
    }
    switch (unit) {
      case Degrees:
        return m_radians * RadiansToDegrees;
      case Radians:
        return m_radians;
    }
    throw unknownUnit(unit, TAVI_FILEINFO);
  }

  void Angle::setAngle(const double &angle, const Units &unit) {
    // Tested before conversion, which would scale a special pixel into some other number. Null is
    // let through as the mark of an invalid angle.
    if (angle < ValidMinimum && angle != Null) {
      throw IException(IException::ProgrammerError,
                       "Angle cannot be a non-Null special pixel", TAVI_FILEINFO);
    }
    if (angle == Null) {
      m_radians = Null;
      return;
    }
    switch (unit) {
      case Degrees:
        m_radians = angle * DegreesToRadians;
        return;
      case Radians:
        m_radians = angle;
        return;
    }
    throw unknownUnit(unit, TAVI_FILEINFO);
  }

  bool Angle::tolerantlyEqual(double first, double second) {
    // The permitted gap follows the smaller magnitude: near a full turn, 6.28 radians, it is about
    // 6.3e-12.
    return std::fabs(first - second) <=
           RelativeTolerance * std::min(std::fabs(first), std::fabs(second));
  }

  Angle operator*(double value, Angle angle) {
    return angle * value;
  }

  QDebug operator<<(QDebug debug, const Angle &angle) {
    debug.nospace() << angle.angle(Angle::Radians) << " <radians> ("
                    << angle.angle(Angle::Degrees) << " <degrees>)";
    // Turns automatic spacing back on after nospace(), for whatever is streamed next.
    return debug.space();
  }
}
