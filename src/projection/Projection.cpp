/*
 * Keeps the state that map projections share: the Mapping group, the rotation, the current point
 * and its x/y range. SetWorld turns a pixel position into projection coordinates through the
 * optional world mapper and hands them to SetCoordinate. Computed points enter through
 * SetComputedXY, which rotates them into m_x and m_y; GetX and GetY undo that rotation. The range
 * helpers are used in order: reset, widen for each point, then report. Static helpers format
 * angles as degrees or hours.
 */
#include "Projection.h"

#include <algorithm>
#include <cmath>

#include "Displacement.h"
#include "IException.h"
#include "IString.h"
#include "Pvl.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"
#include "WorldMapper.h"

namespace Tavi {
  namespace {
    // The x/y range starts inverted, minimum at Largest and maximum at -Largest, so that the first
    // point replaces both.
    const double Largest = 1.7976931348623157e308;

    /**
     * A non-negative value split into whole units, minutes, seconds and
     * milliseconds. The milliseconds are rounded, and a rounding that
     * reaches the next second carries on upwards, so that no field ever
     * shows 60 or 1000.
     */
    struct Sexagesimal {
      explicit Sexagesimal(double value) {
        whole = std::trunc(value);
        double fraction = (value - whole) * 60.0;
        minutes = static_cast<int>(fraction);
        fraction = (fraction - minutes) * 60.0;
        seconds = static_cast<int>(fraction);
        milliseconds = static_cast<int>((fraction - seconds) * 1000.0 + 0.5);
        // The carries must run from the smallest field up, as each can trigger the next. For
        // 10.9999999 the split gives 10, 59, 59 and 1000 milliseconds, which carries through to
        // 11, 0, 0 and 0.
        if (milliseconds > 999) {
          milliseconds -= 1000;
          seconds++;
        }
        if (seconds > 59) {
          seconds -= 60;
          minutes++;
        }
        if (minutes > 59) {
          minutes -= 60;
          whole++;
        }
      }

      // Tests the rounded fields, not the original value, so an angle too small to show counts as
      // zero.
      bool isZero() const {
        return whole == 0.0 && minutes == 0 && seconds == 0 && milliseconds == 0;
      }

      //! "mm<minuteMark> ss.fffs"; whole seconds keep their one zero after the point.
      QString minutesAndSeconds(const QString &minuteMark) const {
        const QString millis =
            milliseconds == 0 ? QString("0") : QString("%1").arg(milliseconds, 3, 10, QChar('0'));
        return QString("%1%2 %3.%4s")
            .arg(minutes, 2, 10, QChar('0'))
            .arg(minuteMark)
            .arg(seconds, 2, 10, QChar('0'))
            .arg(millis);
      }

      double whole;
      int minutes;
      int seconds;
      int milliseconds;
    };
  }

  Projection::Projection(Pvl &label)
      : m_good(false), m_sky(false), m_groundRangeGood(false), m_minimumX(Largest),
        m_maximumX(-Largest), m_minimumY(Largest), m_maximumY(-Largest),
        m_mappingGrp("Mapping"), m_projectionType(Triaxial), m_rotation(0.0),
        m_cosRotation(1.0), m_sinRotation(0.0), m_x(Null), m_y(Null), m_pixelResolution(1.0) {
    try {
      readMappingGroup(label);
    }
    catch (IException &e) {
      // The original error is passed along, so the message still tells which part of the group
      // failed.
      throw IException(e, IException::UnclassifiedError,
                       "Projection failed.  Invalid label group [Mapping]", TAVI_FILEINFO);
    }
  }

  Projection::~Projection() = default;

  void Projection::readMappingGroup(Pvl &label) {
    m_mappingGrp = label.findGroup("Mapping", Pvl::Traverse);
    // Each keyword is optional: without them the rotation stays 0 with cosine 1 and sine 0, the
    // pixel resolution stays 1 and the target is not the sky.
    if (m_mappingGrp.hasKeyword("Rotation")) {
      m_rotation = toDouble(m_mappingGrp["Rotation"][0]);
      const double radians = m_rotation * M_PI / 180.0;
      m_cosRotation = std::cos(radians);
      m_sinRotation = std::sin(radians);
    }
    if (m_mappingGrp.hasKeyword("PixelResolution")) {
      m_pixelResolution = toDouble(m_mappingGrp["PixelResolution"][0]);
    }
    if (m_mappingGrp.hasKeyword("TargetName")) {
      m_sky = m_mappingGrp["TargetName"][0].toUpper() == "SKY";
    }
  }

  // Only the resolution and the name are compared; rotation and the other mapping values play no
  // part. Without a mapper the resolution is 1.
  bool Projection::operator==(const Projection &proj) {
    return Resolution() == proj.Resolution() && Name() == proj.Name();
  }

  bool Projection::operator!=(const Projection &proj) {
    return !(*this == proj);
  }

  bool Projection::IsEquatorialCylindrical() {
    return false;
  }

  // Takes ownership and replaces any earlier mapper. With a null mapper, world and projection
  // coordinates are the same.
  void Projection::SetWorldMapper(std::unique_ptr<WorldMapper> mapper) {
    m_mapper = std::move(mapper);
  }

  void Projection::setProjectionType(ProjectionType ptype) {
    m_projectionType = ptype;
  }

  Projection::ProjectionType Projection::projectionType() const {
    return m_projectionType;
  }

  bool Projection::IsGood() const {
    return m_good;
  }

  bool Projection::IsSky() const {
    return m_sky;
  }

  bool Projection::HasGroundRange() const {
    return m_groundRangeGood;
  }

  double Projection::Rotation() const {
    return m_rotation;
  }

  double Projection::XCoord() const {
    return m_x;
  }

  double Projection::YCoord() const {
    return m_y;
  }

  // This is the value read from the label, whereas Resolution() asks the mapper; the two are set
  // independently.
  double Projection::PixelResolution() const {
    return m_pixelResolution;
  }

  bool Projection::SetWorld(double worldX, double worldY) {
    if (m_mapper) {
      return SetCoordinate(m_mapper->ProjectionX(worldX), m_mapper->ProjectionY(worldY));
    }
    return SetCoordinate(worldX, worldY);
  }

  // Uses the stored, rotated m_x rather than GetX(), because the pixel grid lies in rotated
  // coordinates.
  double Projection::WorldX() const {
    return m_mapper ? m_mapper->WorldX(m_x) : m_x;
  }

  double Projection::WorldY() const {
    return m_mapper ? m_mapper->WorldY(m_y) : m_y;
  }

  bool Projection::hasWorldMapper() const {
    return m_mapper != nullptr;
  }

  double Projection::Resolution() const {
    return m_mapper ? m_mapper->Resolution() : 1.0;
  }

  // The message start is expected to end with an open bracket, which is closed here after the
  // value.
  void Projection::refuseNull(double value, const char *messageStart) {
    if (value == Null) {
      throw IException(IException::UnclassifiedError,
                       messageStart + toString(value, 14) + "] is invalid.", TAVI_FILEINFO);
    }
  }

  double Projection::ToWorldX(double projectionX) const {
    refuseNull(projectionX, "Unable to convert to world x.  The given x-value [");
    return m_mapper ? m_mapper->WorldX(projectionX) : projectionX;
  }

  double Projection::ToWorldY(double projectionY) const {
    refuseNull(projectionY, "Unable to convert to world y.  The given y-value [");
    return m_mapper ? m_mapper->WorldY(projectionY) : projectionY;
  }

  double Projection::ToProjectionX(double worldX) const {
    refuseNull(worldX, "Unable to convert to projection x.  The given x-value [");
    return m_mapper ? m_mapper->ProjectionX(worldX) : worldX;
  }

  double Projection::ToProjectionY(double worldY) const {
    refuseNull(worldY, "Unable to convert to projection y.  The given y-value [");
    return m_mapper ? m_mapper->ProjectionY(worldY) : worldY;
  }

  // Replace keeps repeated calls from piling up duplicate keywords. Only the held group changes;
  // the mapper keeps the corner it was built with.
  void Projection::SetUpperLeftCorner(const Displacement &x, const Displacement &y) {
    m_mappingGrp.addKeyword(PvlKeyword("UpperLeftCornerX", toString(x.meters(), 14), "meters"),
                            PvlContainer::Replace);
    m_mappingGrp.addKeyword(PvlKeyword("UpperLeftCornerY", toString(y.meters(), 14), "meters"),
                            PvlContainer::Replace);
  }

  // Has a side effect: a Null in either value also marks the current point as not good.
  bool Projection::nullPoint(double first, double second) {
    if (first == Null || second == Null) {
      m_good = false;
      return true;
    }
    return false;
  }

  bool Projection::xyRangeAvailable(double minX, double maxX, double minY, double maxY) const {
    return minX != Null && maxX != Null && minY != Null && maxY != Null && m_groundRangeGood;
  }

  // Stores the values as they are, without rotating them, so they must already be in the rotated
  // frame. Nulls are stored too, unlike in SetComputedXY, which keeps the previous point.
  void Projection::SetXY(double x, double y) {
    m_x = x;
    m_y = y;
    if (x == Null || y == Null) {
      m_good = false;
    }
  }

  void Projection::SetComputedXY(double x, double y) {
    if (nullPoint(x, y)) {
      return;
    }
    if (m_rotation == 0.0) {
      m_x = x;
      m_y = y;
      return;
    }
    // With a rotation of 90 degrees the point (1, 0) is stored as (0, -1); GetX then returns 0 * 0
    // - (-1) * 1 = 1. These signs and those in GetX and GetY must change together.
    m_x = x * m_cosRotation + y * m_sinRotation;
    m_y = y * m_cosRotation - x * m_sinRotation;
  }

  double Projection::GetX() const {
    if (m_rotation == 0.0) {
      return m_x;
    }
    return m_x * m_cosRotation - m_y * m_sinRotation;
  }

  double Projection::GetY() const {
    if (m_rotation == 0.0) {
      return m_y;
    }
    return m_x * m_sinRotation + m_y * m_cosRotation;
  }

  void Projection::resetXYRange() {
    m_minimumX = Largest;
    m_maximumX = -Largest;
    m_minimumY = Largest;
    m_maximumY = -Largest;
  }

  // Call this only after a point has been set successfully, since it takes whatever m_x and m_y
  // hold. The range is therefore one of rotated coordinates.
  void Projection::widenXYRange() {
    m_minimumX = std::min(m_x, m_minimumX);
    m_maximumX = std::max(m_x, m_maximumX);
    m_minimumY = std::min(m_y, m_minimumY);
    m_maximumY = std::max(m_y, m_maximumY);
  }

  bool Projection::reportXYRange(double &minX, double &maxX, double &minY,
                                 double &maxY) const {
    // Fails when no point was added, and also when the points span no width or no height, as a
    // single point does. The four outputs are then left untouched.
    if (m_minimumX >= m_maximumX || m_minimumY >= m_maximumY) {
      return false;
    }
    minX = m_minimumX;
    maxX = m_maximumX;
    minY = m_minimumY;
    maxY = m_maximumY;
    return true;
  }

  // A full turn of 360 degrees is 24 hours, so 15 degrees make one hour.
  double Projection::ToHours(double angle) {
    return angle / 15.0;
  }

  QString Projection::ToDMS(double angle) {
    // The magnitude is split and the sign written in front, so that angles
    // between -1 and 0 keep their sign and a carry grows the magnitude.
    const Sexagesimal parts(std::fabs(angle));
    // For -0.5 this gives "-0 30m 00.0s"; an angle that rounds to zero gets no sign.
    const QString sign = angle < 0.0 && !parts.isZero() ? "-" : "";
    return sign + QString::number(parts.whole, 'f', 0) + " " + parts.minutesAndSeconds("m");
  }

  QString Projection::ToHMS(double angle) {
    // Brought into 0 to 360 as repeated turns would bring it, 360 itself
    // staying, but in one step: repeated turns never end for huge angles.
    if (angle < 0.0) {
      // The remainder lies in (-360, -0]; a whole number of turns gives 0, not -0.
      angle = std::fmod(angle, 360.0);
      // For -90 the remainder is -90 and the angle becomes 270, shown as 18h.
      angle = angle < 0.0 ? angle + 360.0 : 0.0;
    }
    else if (angle > 360.0) {
      angle = std::fmod(angle, 360.0);
      // Whole turns above 360, such as 720, come out as 360 and so show as 24h, just as 360 itself
      // does.
      if (angle == 0.0) {
        angle = 360.0;
      }
    }
    const Sexagesimal parts(ToHours(angle));
    return QString("%1h ").arg(parts.whole, 2, 'f', 0, QChar('0')) + parts.minutesAndSeconds("m");
  }
}
