/*
 * Reads the ring-plane conventions and the optional ring range from a label's Mapping group, then
 * keeps one current point as a ring radius and a ring longitude. Construction either ends with a
 * checked direction, domain and range or throws. After that, points come in through SetGround in
 * the label's own conventions, or through SetUniversalGround, which converts a counterclockwise
 * longitude to those conventions and hands over to SetGround. The Universal getters lead back the
 * other way. The longitude arithmetic is borrowed from TProjection, and m_groundRangeGood decides
 * whether the range keywords are given out again.
 */
#include "RingPlaneProjection.h"

#include <cmath>

#include "IException.h"
#include "IString.h"
#include "Pvl.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"
#include "TProjection.h"

namespace Tavi {
  namespace {
    [[noreturn]] void fail(const QString &message) {
      throw IException(IException::UnclassifiedError, message, TAVI_FILEINFO);
    }

    //! A change of direction is a negation, folded into the domain as a longitude is.
    double reverseDirection(double ringLongitude, int domain) {
      // The domain is checked here, before TProjection sees it, so that the message speaks of a
      // ring longitude. A ring longitude of 10 becomes 350 in domain 360 and -10 in domain 180.
      if (domain != 180 && domain != 360) {
        fail("Unable to convert ring longitude.  Domain [" + toString(domain) +
             "] is not 180 or 360.");
      }
      // ToPositiveEast serves both directions, because negation is its own inverse: the same call
      // turns clockwise into counterclockwise and back.
      return TProjection::ToPositiveEast(ringLongitude, domain);
    }
  }

  RingPlaneProjection::RingPlaneProjection(Pvl &label)
      : Projection(label), m_ringRadius(Null), m_ringLongitude(Null),
        m_ringLongitudeDirection(CounterClockwise), m_ringLongitudeDomain(360),
        m_minimumRingRadius(0.0), m_maximumRingRadius(0.0), m_minimumRingLongitude(0.0),
        m_maximumRingLongitude(0.0) {
    // Only the reading of the ring keywords is wrapped. The base class constructor has already run
    // by now, so an exception from it passes on without this message.
    try {
      readMappingGroup();
    }
    catch (IException &e) {
      // The caught exception is passed along as the cause, so the report still names the keyword
      // that failed.
      throw IException(e, IException::UnclassifiedError,
                       "Projection failed.  Invalid label group [Mapping]", TAVI_FILEINFO);
    }
    setProjectionType(RingPlane);
  }

  RingPlaneProjection::~RingPlaneProjection() = default;

  // Direction and domain are required and have no default: a value that matches neither spelling
  // throws, whatever the constructor put in the members. The range is read last and may be absent.
  void RingPlaneProjection::readMappingGroup() {
    const QString direction = m_mappingGrp["RingLongitudeDirection"][0];
    // The comparison is exact and case-sensitive, so "clockwise" is refused.
    if (direction == "Clockwise") {
      m_ringLongitudeDirection = Clockwise;
    }
    else if (direction == "CounterClockwise") {
      m_ringLongitudeDirection = CounterClockwise;
    }
    else {
      fail("Projection failed. Invalid value for keyword [RingLongitudeDirection] must be "
           "[Clockwise or CounterClockwise]");
    }

    const QString domain = m_mappingGrp["RingLongitudeDomain"][0];
    // The domain is compared as text, not as a number, so "360.0" is refused although its value
    // would fit.
    if (domain == "360") {
      m_ringLongitudeDomain = 360;
    }
    else if (domain == "180") {
      m_ringLongitudeDomain = 180;
    }
    else {
      fail("Projection failed. Invalid value for keyword [RingLongitudeDomain] must be "
           "[180 or 360]");
    }
    readRingRange();
  }

  // The range is all or nothing. If one of the four keywords is missing, the method returns
  // quietly, the flag stays false and the limits keep the zeros from the constructor. If all four
  // are there, a bad value throws instead of counting as no range.
  void RingPlaneProjection::readRingRange() {
    m_groundRangeGood = false;
    for (const char *name : {"MinimumRingLongitude", "MaximumRingLongitude", "MaximumRingRadius",
                             "MinimumRingRadius"}) {
      if (!m_mappingGrp.hasKeyword(name)) {
        return;
      }
    }
    // Nothing is converted until all four keywords are known to exist, so a partial range never
    // leaves some limits set and others not.
    m_minimumRingLongitude = toDouble(m_mappingGrp["MinimumRingLongitude"][0]);
    m_maximumRingLongitude = toDouble(m_mappingGrp["MaximumRingLongitude"][0]);
    m_minimumRingRadius = toDouble(m_mappingGrp["MinimumRingRadius"][0]);
    m_maximumRingRadius = toDouble(m_mappingGrp["MaximumRingRadius"][0]);

    // Both radii go through the same two checks before they are compared with each other. Zero is
    // accepted as a limit, a negative radius is not.
    for (const auto &limit : {std::make_pair("MinimumRingRadius", m_minimumRingRadius),
                              std::make_pair("MaximumRingRadius", m_maximumRingRadius)}) {
      // Written as what must hold, so that a limit that is no number fails too.
      if (!(limit.second >= 0.0)) {
        fail(QString("Projection failed. [") + limit.first + "] of [" +
             toString(limit.second, 14) + "] is not valid");
      }
      // An infinite limit sizes no map; it is named as the label holds it,
      // since its number is written as the largest double.
      if (std::isinf(limit.second)) {
        fail(QString("Projection failed. [") + limit.first + "] of [" +
             m_mappingGrp[limit.first][0] + "] is not valid");
      }
    }
    // Equal radii are refused too, so a range from 0 to 0 fails here although each limit passed on
    // its own.
    if (!(m_maximumRingRadius > m_minimumRingRadius)) {
      fail("Projection failed. [MinimumRingRadius,MaximumRingRadius] of [" +
           toString(m_minimumRingRadius, 14) + "," + toString(m_maximumRingRadius, 14) +
           "] are not properly ordered");
    }
    // Order is the only demand made on the longitudes. They are not held to the domain, so 350 to
    // 370 is accepted.
    if (!(m_minimumRingLongitude < m_maximumRingLongitude)) {
      fail("Projection failed. [MinimumRingLongitude,MaximumRingLongitude] of [" +
           toString(m_minimumRingLongitude, 14) + "," + toString(m_maximumRingLongitude, 14) +
           "] are not properly ordered");
    }
    // Set last, so that a true flag means every check above has passed.
    m_groundRangeGood = true;
  }

  bool RingPlaneProjection::operator==(const Projection &proj) {
    if (!Projection::operator==(proj)) {
      return false;
    }
    // A triaxial projection of the same name is not the same projection.
    const RingPlaneProjection *other = dynamic_cast<const RingPlaneProjection *>(&proj);
    // The cast gives null for any other kind of projection, and that makes the result false before
    // a member is touched. The ring range takes no part: two projections with different limits can
    // be equal.
    return other && IsClockwise() == other->IsClockwise() &&
           Has180Domain() == other->Has180Domain();
  }

  double RingPlaneProjection::LocalRadius() const {
    return m_ringRadius;
  }

  // A Null argument leaves the stored ring radius and longitude as they were. Otherwise the point
  // is taken unchecked and x and y follow directly from it.
  bool RingPlaneProjection::SetGround(double ringRadius, double ringLongitude) {
    if (nullPoint(ringRadius, ringLongitude)) {
      return false;
    }
    m_ringRadius = ringRadius;
    m_ringLongitude = ringLongitude;
    m_good = true;
    SetComputedXY(ringLongitude, ringRadius);
    return true;
  }

  bool RingPlaneProjection::SetCoordinate(double x, double y) {
    if (nullPoint(x, y)) {
      return false;
    }
    m_good = true;
    SetXY(x, y);
    m_ringRadius = x;
    m_ringLongitude = y;
    return true;
  }

  // The sign change comes before the folding, because folding must have the last word on the
  // interval. With a clockwise label and domain 360, a universal longitude of 30 becomes -30 and
  // then 330; in domain 180 it stays -30.
  bool RingPlaneProjection::SetUniversalGround(double ringRadius, double ringLongitude) {
    if (nullPoint(ringRadius, ringLongitude)) {
      return false;
    }
    if (m_ringLongitudeDirection == Clockwise) {
      ringLongitude = -ringLongitude;
    }
    ringLongitude =
        m_ringLongitudeDomain == 180 ? To180Domain(ringLongitude) : To360Domain(ringLongitude);
    // Stored before SetGround is called, so the converted point is readable even if an overriding
    // SetGround returns before storing it.
    m_ringRadius = ringRadius;
    m_ringLongitude = ringLongitude;
    return SetGround(ringRadius, ringLongitude);
  }

  double RingPlaneProjection::Scale() const {
    if (!hasWorldMapper()) {
      return 1.0;
    }
    // The radius times pi/180 is the length of one degree of arc, and dividing by the resolution
    // turns that length into pixels. With a true-scale radius of 0 the result is 0.
    return TrueScaleRingRadius() / Resolution() * M_PI / 180.0;
  }

  bool RingPlaneProjection::XYRange(double &minX, double &maxX, double &minY, double &maxY) {
    if (!xyRangeAvailable(minX, maxX, minY, maxY)) {
      return false;
    }
    minX = m_minimumRingLongitude;
    maxX = m_maximumRingLongitude;
    minY = m_minimumRingRadius;
    maxY = m_maximumRingRadius;
    return true;
  }

  PvlGroup RingPlaneProjection::Mapping() {
    PvlGroup mapping("Mapping");
    const auto copyPresent = [&](std::initializer_list<const char *> names) {
      for (const char *name : names) {
        if (m_mappingGrp.hasKeyword(name)) {
          mapping += m_mappingGrp[name];
        }
      }
    };
    copyPresent({"TargetName"});
    // These three are required: a ring-plane Mapping group means nothing without them.
    for (const char *name : {"ProjectionName", "RingLongitudeDirection", "RingLongitudeDomain"}) {
      mapping += m_mappingGrp[name];
    }
    copyPresent({"PixelResolution", "Scale", "UpperLeftCornerX", "UpperLeftCornerY"});
    // The range keywords are copied only when the whole range was accepted. A label with three of
    // the four gives none of them back.
    if (m_groundRangeGood) {
      copyPresent({"MinimumRingRadius", "MaximumRingRadius", "MinimumRingLongitude",
                   "MaximumRingLongitude"});
    }
    copyPresent({"Rotation"});
    return mapping;
  }

  // Tests one point and lets it stretch the x/y extent. The tested point stays behind as the
  // projection's current point, and a point that SetGround finds invalid does not count.
  void RingPlaneProjection::XYRangeCheck(double ringRadius, double ringLongitude) {
    if (nullPoint(ringRadius, ringLongitude)) {
      return;
    }
    SetGround(ringRadius, ringLongitude);
    if (!m_good) {
      return;
    }
    widenXYRange();
  }

  double RingPlaneProjection::TrueScaleRingRadius() const {
    return 0.0;
  }

  // Without a complete range the group comes back empty, still named Mapping, so a caller has to
  // look for the keywords before reading them.
  PvlGroup RingPlaneProjection::MappingRingRadii() {
    PvlGroup radii("Mapping");
    if (m_groundRangeGood) {
      radii += m_mappingGrp["MinimumRingRadius"];
      radii += m_mappingGrp["MaximumRingRadius"];
    }
    return radii;
  }

  PvlGroup RingPlaneProjection::MappingRingLongitudes() {
    PvlGroup longitudes("Mapping");
    if (m_groundRangeGood) {
      longitudes += m_mappingGrp["MinimumRingLongitude"];
      longitudes += m_mappingGrp["MaximumRingLongitude"];
    }
    return longitudes;
  }

  bool RingPlaneProjection::IsClockwise() const {
    return m_ringLongitudeDirection == Clockwise;
  }

  bool RingPlaneProjection::IsCounterClockwise() const {
    return m_ringLongitudeDirection == CounterClockwise;
  }

  bool RingPlaneProjection::Has180Domain() const {
    return m_ringLongitudeDomain == 180;
  }

  bool RingPlaneProjection::Has360Domain() const {
    return m_ringLongitudeDomain == 360;
  }

  double RingPlaneProjection::MinimumRingRadius() const {
    return m_minimumRingRadius;
  }

  double RingPlaneProjection::MaximumRingRadius() const {
    return m_maximumRingRadius;
  }

  double RingPlaneProjection::MinimumRingLongitude() const {
    return m_minimumRingLongitude;
  }

  double RingPlaneProjection::MaximumRingLongitude() const {
    return m_maximumRingLongitude;
  }

  double RingPlaneProjection::RingRadius() const {
    return m_ringRadius;
  }

  double RingPlaneProjection::RingLongitude() const {
    return m_ringLongitude;
  }

  // The two strings are the spellings that readMappingGroup accepts, so the result can go back
  // into a label.
  std::string RingPlaneProjection::RingLongitudeDirectionString() const {
    return IsCounterClockwise() ? "CounterClockwise" : "Clockwise";
  }

  std::string RingPlaneProjection::RingLongitudeDomainString() const {
    return Has360Domain() ? "360" : "180";
  }

  double RingPlaneProjection::UniversalRingRadius() const {
    return m_ringRadius;
  }

  // The result is folded to 0 to 360 whatever the label's domain is. A clockwise longitude of 90
  // gives 270, and a counterclockwise -90 in domain 180 gives 270 as well.
  double RingPlaneProjection::UniversalRingLongitude() const {
    return To360Domain(IsClockwise() ? -m_ringLongitude : m_ringLongitude);
  }

  // Null is refused before the shared arithmetic runs, so that the message names a ring longitude.
  // The upper border belongs to the domain: 180 stays 180, while 270 becomes -90.
  double RingPlaneProjection::To180Domain(double ringLongitude) {
    refuseNull(ringLongitude,
                    "Unable to convert to 180 degree domain. The given ring longitude value [");
    return TProjection::To180Domain(ringLongitude);
  }

  // Both 0 and 360 are left as they are, so a full-circle range does not shrink to nothing when
  // its ends are folded.
  double RingPlaneProjection::To360Domain(double ringLongitude) {
    refuseNull(ringLongitude,
                    "Unable to convert to 360 degree domain. The given ring longitude value [");
    return TProjection::To360Domain(ringLongitude);
  }

  // The caller vouches that the longitude is counterclockwise; nothing here can tell, and a value
  // that is already clockwise would be reversed.
  double RingPlaneProjection::ToClockwise(double ringLongitude, int domain) {
    refuseNull(ringLongitude, "Unable to convert to Clockwise. The given ring longitude value [");
    return reverseDirection(ringLongitude, domain);
  }

  double RingPlaneProjection::ToCounterClockwise(double ringLongitude, int domain) {
    refuseNull(ringLongitude,
               "Unable to convert to CounterClockwise. The given ring longitude value [");
    return reverseDirection(ringLongitude, domain);
  }
}
