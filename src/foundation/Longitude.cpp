/*
 * Keeps a longitude as a positive-east angle in the Angle base and mirrors it whenever a
 * positive-west value goes in or comes out. The mirroring depends on the domain, so the domain has
 * to be in place before a west value is stored. The range test builds on the two normalizing
 * steps: to360Range cuts the range into pieces within 0 to 360 degrees, and force360Domain brings
 * the tested value to the same scale.
 */
#include "Longitude.h"

#include <cmath>

#include "IException.h"
#include "IString.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"

namespace Tavi {
  Longitude::Longitude() : Angle(), m_currentDomain(Domain0To360) {
  }

  Longitude::Longitude(double longitude, Angle::Units longitudeUnits, Direction lonDir,
                       Domain lonDomain)
      : Angle(longitude, longitudeUnits), m_currentDomain(lonDomain) {
    // The base starts with the value as given, and this replaces it with its positive-east form.
    // The domain is already initialized here, as the mirroring needs: 90 west is stored as 270 in
    // the 0 to 360 domain but as -90 in the other.
    setByDirection(longitude, longitudeUnits, lonDir);
  }

  Longitude::Longitude(Angle longitude, Direction lonDir, Domain lonDomain)
      : Angle(longitude), m_currentDomain(lonDomain) {
    setByDirection(longitude.angle(Angle::Radians), Angle::Radians, lonDir);
  }

  Longitude::Longitude(double longitude, PvlGroup mapping, Angle::Units longitudeUnits)
      : Angle(longitude, longitudeUnits), m_currentDomain(Domain0To360) {
    // The domain is settled before the direction is handled, because setPositiveWest reads
    // m_currentDomain to choose its formula.
    const QString domain = mapping.findKeyword("LongitudeDomain")[0];
    if (domain == "360") {
      m_currentDomain = Domain0To360;
    }
    else if (domain == "180") {
      m_currentDomain = DomainPlusMinus180;
    }
    else {
      throw IException(IException::ProgrammerError,
                       "Longitude domain [" + domain + "] not recognized", TAVI_FILEINFO);
    }

    const QString direction = mapping.findKeyword("LongitudeDirection")[0];
    if (direction == "PositiveEast") {
      setPositiveEast(longitude, longitudeUnits);
    }
    else if (direction == "PositiveWest") {
      setPositiveWest(longitude, longitudeUnits);
    }
    else {
      throw IException(IException::ProgrammerError,
                       "Longitude direction [" + direction + "] not recognized", TAVI_FILEINFO);
    }
  }

  Longitude::Longitude(const Longitude &other)
      : Angle(other), m_currentDomain(other.m_currentDomain) {
  }

  Longitude::~Longitude() {
  }

  Longitude &Longitude::operator=(const Longitude &other) {
    if (this != &other) {
      m_currentDomain = other.m_currentDomain;
      // The value passes between the objects as positive east, so no mirroring takes place and the
      // domain just copied has no effect on it.
      setPositiveEast(other.positiveEast(Angle::Radians), Angle::Radians);
    }
    return *this;
  }

  double Longitude::positiveEast(Angle::Units units) const {
    return angle(units);
  }

  void Longitude::setPositiveEast(double longitude, Angle::Units units) {
    setAngle(longitude, units);
  }

  double Longitude::positiveWest(Angle::Units units) const {
    // One formula serves both ways, since mirroring twice gives the value back: 90 west is held as
    // 270 east, and 270 mirrors to 90 again.
    return switchEastWest(angle(units), units);
  }

  void Longitude::setPositiveWest(double longitude, Angle::Units units) {
    setAngle(switchEastWest(longitude, units), units);
  }

  Longitude Longitude::force360Domain() const {
    if (!isValid()) {
      return Longitude();
    }

    const double degrees = angle(Angle::Degrees);
    double forced = 360.0;
    // 360 itself stays 360 rather than wrapping to 0.
    if (!tolerantlyEqual(degrees, 360.0)) {
      // The floor rounds downward for negative values too, so -10 counts as -1 turns and becomes
      // 350, while 370 counts as 1 turn and becomes 10.
      const double wholeTurns = std::floor(degrees / 360.0);
      forced = degrees - wholeTurns * 360.0;
    }
    return Longitude(forced, Angle::Degrees, PositiveEast, Domain0To360);
  }

  Longitude Longitude::force180Domain() const {
    if (!isValid()) {
      return Longitude();
    }

    // The result keeps the domain that force360Domain gives it.
    Longitude forced = force360Domain();
    // Exactly 180 is left alone, so the result lies above -180 and up to 180: 190 becomes -170,
    // and -180, which is first forced to 180, stays 180.
    if (forced.angle(Angle::Degrees) > 180.0) {
      forced.setAngle((forced - fullRotation()).angle(Angle::Radians), Angle::Radians);
    }
    return forced;
  }

  bool Longitude::inRange(Longitude min, Longitude max) const {
    // When min is not less than max the list is empty, the loop does not run and the answer is
    // false. For -10 to 10 it holds 0 to 10 and 350 to 360, so a longitude of 355 or -5 is found
    // in the second piece.
    const QList<QPair<Longitude, Longitude> > ranges = to360Range(min, max);
    const Longitude forced = force360Domain();
    const double fullTurn = fullRotation().angle(Angle::Radians);

    bool result = false;
    for (const QPair<Longitude, Longitude> &range : ranges) {
      const Longitude &start = range.first;
      const Longitude &end = range.second;

      if ((forced > start || forced == start) && (forced < end || forced == end)) {
        result = true;
      }
      if (forced == start || forced == end) {
        result = true;
      }

      // 0 and 360 degrees are one meridian.
      const double radians = forced.angle(Angle::Radians);
      const bool onSeam = radians == 0.0 || tolerantlyEqual(radians, fullTurn);
      // A piece touches the seam if it starts at 0 or ends at 360. This lets 360 count as inside 0
      // to 10, though it is larger than both ends.
      const bool rangeTouchesSeam = start.angle(Angle::Radians) == 0.0 ||
                                    tolerantlyEqual(end.angle(Angle::Radians), fullTurn);
      if (onSeam && rangeTouchesSeam) {
        result = true;
      }
    }
    return result;
  }

  QList<QPair<Longitude, Longitude> > Longitude::to360Range(Longitude startLon,
                                                             Longitude endLon) {
    QList<QPair<Longitude, Longitude> > range;
    if (!startLon.isValid() || !endLon.isValid() || !(startLon < endLon)) {
      return range;
    }

    // Both ends move by the same whole turns, which keeps the length of the range and puts the
    // start at 0 or above and below 360. For -10 to 10 the count is -1, giving 350 to 370.
    const double wholeTurns = std::floor(startLon / fullRotation());
    const Angle shift = fullRotation() * wholeTurns;
    startLon.setAngle((startLon - shift).angle(Angle::Radians), Angle::Radians);
    endLon.setAngle((endLon - shift).angle(Angle::Radians), Angle::Radians);

    if (endLon > fullRotation()) {
      const Longitude low(0.0, Angle::Degrees, PositiveEast, Domain0To360);
      const Longitude high(endLon - fullRotation(), PositiveEast, Domain0To360);
      // The part past 360 becomes a piece of its own beginning at 0: 350 to 370 gives 0 to 10 here
      // and 350 to 360 below. If that part reaches the start again, as in -10 to 350 where both
      // are 350, a single piece from 0 to 360 is returned.
      if (high < startLon) {
        range.append(qMakePair(low, high));
      }
      else {
        // The range wraps onto itself and covers the whole circle.
        startLon = Longitude(0.0, Angle::Degrees, PositiveEast, Domain0To360);
      }
      endLon = Longitude(360.0, Angle::Degrees, PositiveEast, Domain0To360);
    }

    range.append(qMakePair(Longitude(startLon, PositiveEast, Domain0To360),
                           Longitude(endLon, PositiveEast, Domain0To360)));
    return range;
  }

  void Longitude::setByDirection(double longitude, Angle::Units units, Direction lonDir) {
    switch (lonDir) {
      case PositiveEast:
        setPositiveEast(longitude, units);
        return;
      case PositiveWest:
        setPositiveWest(longitude, units);
        return;
    }
    // Both known directions return inside the switch, so only an int outside the enumeration gets
    // here.
    throw IException(IException::ProgrammerError,
                     "Longitude direction [" + Tavi::toString(static_cast<int>(lonDir)) +
                     "] not valid",
                     TAVI_FILEINFO);
  }

  double Longitude::switchEastWest(double longitude, Angle::Units units) const {
    // Values below ValidMinimum are handed back unchanged, since mirroring would turn them into
    // different numbers.
    if (longitude < ValidMinimum) {
      return longitude;
    }
    if (m_currentDomain == DomainPlusMinus180) {
      return -longitude;
    }

    // In the 0 to 360 domain east and west are mirrored about the half turn:
    // w = fullTurn - e. A whole number of turns is kept out of the mirroring
    // so that 360 east becomes 0 west and 450 east becomes -90 west.
    const double fullTurn = unitWrapValue(units);
    const double halfTurn = fullTurn * 0.5;
    double wholeTurns = std::floor(longitude / fullTurn);
    // A value on an exact multiple of a turn gives one turn back toward zero, so 360 is mirrored
    // as 360 with no turns removed, and 720 as 360 with one removed.
    if (wholeTurns != 0.0 && tolerantlyEqual(wholeTurns * fullTurn, longitude)) {
      wholeTurns += wholeTurns > 0.0 ? -1.0 : 1.0;
    }
    // The removed turns are subtracted again after the mirroring. For 450 one turn is removed, 90
    // mirrors to 270, and taking off 360 leaves -90.
    return (halfTurn - ((longitude - wholeTurns * fullTurn) - halfTurn)) - wholeTurns * fullTurn;
  }
}
