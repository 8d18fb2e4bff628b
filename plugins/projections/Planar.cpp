/*
 * Treats ring radius and ring longitude as polar coordinates about the origin and converts them to
 * x and y and back. counterclockwiseFromCenter turns either longitude direction into one kind of
 * angle, which SetGround and XYRange share, while SetCoordinate applies its inverse. The centre
 * longitude turns the map, whereas the centre radius does not enter the conversions and is only
 * reported, compared and written out. Failed conversions clear m_good and leave the previous ring
 * point in place.
 */
#include "Planar.h"

#include <cmath>

#include "CenterKeyword.h"
#include "IException.h"
#include "IString.h"
#include "Pvl.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"

namespace Tavi {
  namespace {
    const double RadiansPerDegree = M_PI / 180.0;
    const double DegreesPerRadian = 180.0 / M_PI;
  }

  // The centres are read in the body because reading needs m_mappingGrp, which the base
  // constructor provides, and because a failure there can then be wrapped in the label message.
  Planar::Planar(Pvl &label, bool allowDefaults)
      : RingPlaneProjection(label), m_centerRingLongitude(0.0), m_centerRingRadius(0.0) {
    try {
      readCenter(label, allowDefaults);
    }
    catch (IException &e) {
      throw IException(e, IException::UnclassifiedError,
                       "Projection failed.  Invalid label group [Mapping]", TAVI_FILEINFO);
    }
  }

  Planar::~Planar() = default;

  void Planar::readCenter(Pvl &label, bool allowDefaults) {
    m_centerRingLongitude =
        CenterKeyword::read(label, m_mappingGrp, "CenterRingLongitude", "MinimumRingLongitude",
                            "MaximumRingLongitude", allowDefaults);
    m_centerRingRadius = CenterKeyword::read(label, m_mappingGrp, "CenterRingRadius",
                                             "MinimumRingRadius", "MaximumRingRadius",
                                             allowDefaults);
    // Zero is accepted. NaN needs no test, as CenterKeyword::read has already refused it.
    if (m_centerRingRadius < 0.0) {
      throw IException(IException::UnclassifiedError,
                       "Projection failed. [CenterRingRadius] of [" +
                           toString(m_centerRingRadius, 14) + "] is not valid",
                       TAVI_FILEINFO);
    }
  }

  bool Planar::operator==(const Projection &proj) {
    if (!RingPlaneProjection::operator==(proj)) {
      return false;
    }
    const Planar *other = dynamic_cast<const Planar *>(&proj);
    return other && m_centerRingLongitude == other->m_centerRingLongitude &&
           m_centerRingRadius == other->m_centerRingRadius;
  }

  QString Planar::Name() const {
    return "Planar";
  }

  QString Planar::Version() const {
    return "1.0";
  }

  double Planar::TrueScaleRingRadius() const {
    return m_centerRingRadius;
  }

  // With centre 30, ring longitude 75 gives 45 when longitudes run counterclockwise and -45 when
  // they run clockwise. The result is left unwrapped, and XYRange depends on that to see how far a
  // range extends.
  double Planar::counterclockwiseFromCenter(double ringLongitude) const {
    return IsCounterClockwise() ? ringLongitude - m_centerRingLongitude
                                : m_centerRingLongitude - ringLongitude;
  }

  bool Planar::SetGround(double ringRadius, double ringLongitude) {
    // Negated so that NaN fails as well; a ring point of no finite number has no x or y.
    if (ringRadius == Null || ringLongitude == Null || !(ringRadius >= 0.0) ||
        !std::isfinite(ringRadius) || !std::isfinite(ringLongitude)) {
      m_good = false;
      return false;
    }
    m_ringRadius = ringRadius;
    m_ringLongitude = ringLongitude;
    // With centre 0 and counterclockwise longitudes, radius 100 at longitude 90 lands at x = 0, y
    // = 100, but for rounding. Radius 0 puts every longitude on the origin.
    const double angle = counterclockwiseFromCenter(ringLongitude) * RadiansPerDegree;
    m_good = true;
    SetComputedXY(ringRadius * std::cos(angle), ringRadius * std::sin(angle));
    return true;
  }

  bool Planar::SetCoordinate(double x, double y) {
    if (nullPoint(x, y)) {
      return false;
    }
    // Both values need the test: atan2 of two infinities is an ordinary 45 degrees and would pass
    // for a real direction.
    if (!std::isfinite(x) || !std::isfinite(y)) {
      m_good = false;
      return false;
    }
    SetXY(x, y);
    // The values are read back after SetXY and used in place of the arguments, so SetXY has to
    // come first.
    const double unrotatedX = GetX();
    const double unrotatedY = GetY();
    // The angle lies within -180 to 180. At the origin atan2 gives 0, so that point gets the
    // centre ring longitude and radius 0.
    const double angle = std::atan2(unrotatedY, unrotatedX) * DegreesPerRadian;
    const double ringLongitude =
        IsCounterClockwise() ? m_centerRingLongitude + angle : m_centerRingLongitude - angle;
    m_ringRadius = std::hypot(unrotatedX, unrotatedY);
    // The sum can leave the label's domain: centre 350 plus 30 is 380, the same direction as 20.
    m_ringLongitude = Has180Domain() ? To180Domain(ringLongitude) : To360Domain(ringLongitude);
    m_good = true;
    return true;
  }

  bool Planar::XYRange(double &minX, double &maxX, double &minY, double &maxY) {
    if (!xyRangeAvailable(minX, maxX, minY, maxY)) {
      return false;
    }
    // The range is a piece of an annulus: its extremes lie at its corners or
    // where its outer arc crosses an axis.
    resetXYRange();
    for (double radius : {m_minimumRingRadius, m_maximumRingRadius}) {
      for (double ringLongitude : {m_minimumRingLongitude, m_maximumRingLongitude}) {
        XYRangeCheck(radius, ringLongitude);
      }
    }
    // Clockwise longitudes reverse the order: with centre 0, a range of 10 to 100 becomes -10 to
    // -100. Hence the smaller angle is picked below.
    const double first = counterclockwiseFromCenter(m_minimumRingLongitude);
    const double last = counterclockwiseFromCenter(m_maximumRingLongitude);
    const double low = std::fmin(first, last);
    // Past a whole turn the same four axis directions come round again, so at
    // most five crossings are looked at. They are counted, not stepped to:
    // at longitudes far past a turn a step of 90 degrees is below the
    // precision of the sum and would never reach the end.
    const double high = std::fmin(std::fmax(first, last), low + 360.0);
    // First multiple of 90 at or above low. For angles 10 to 100 it is 90, and the loop stops
    // there because 180 is past high; for -100 to -10 it is -90.
    const double firstAxis = std::ceil(low / 90.0) * 90.0;
    for (int crossing = 0; crossing <= 4 && firstAxis + 90.0 * crossing <= high; crossing++) {
      const double axis = firstAxis + 90.0 * crossing;
      // Undoes counterclockwiseFromCenter, since XYRangeCheck takes a ring longitude. With centre
      // 30, the axis at 90 is longitude 120 counterclockwise or -60 clockwise.
      const double ringLongitude =
          IsCounterClockwise() ? m_centerRingLongitude + axis : m_centerRingLongitude - axis;
      // The outer radius is enough: in the same direction the inner arc reaches less far along the
      // axis.
      XYRangeCheck(m_maximumRingRadius, ringLongitude);
    }
    return reportXYRange(minX, maxX, minY, maxY);
  }

  PvlGroup Planar::Mapping() {
    // Both keywords are in m_mappingGrp once construction has succeeded, whether the label gave
    // them or they were defaulted.
    return CenterKeyword::appended(RingPlaneProjection::Mapping(), m_mappingGrp,
                                   {"CenterRingLongitude", "CenterRingRadius"});
  }

  PvlGroup Planar::MappingRingRadii() {
    return CenterKeyword::appended(RingPlaneProjection::MappingRingRadii(), m_mappingGrp,
                                   {"CenterRingRadius"});
  }

  PvlGroup Planar::MappingRingLongitudes() {
    return CenterKeyword::appended(RingPlaneProjection::MappingRingLongitudes(), m_mappingGrp,
                                   {"CenterRingLongitude"});
  }
}

//! The creating routine that "Projection.plugin" names.
extern "C" Tavi::Projection *PlanarPlugin(Tavi::Pvl &label, bool allowDefaults) {
  // Ownership of the new object goes to the caller.
  return new Tavi::Planar(label, allowDefaults);
}
