/*
 * Maps longitude to x and latitude to y independently of each other, and back again. The
 * constructor reads the two centres and derives m_parallelRadius from them once; SetGround
 * multiplies by that radius and SetCoordinate divides by it, so it must never be zero. Both record
 * the point and whether it was valid in the state inherited from TProjection. The mapping groups
 * return the base's keywords followed by the centres.
 */
#include "Equirectangular.h"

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

  // m_arcs takes its radii from this object, which works because the TProjection base is complete
  // before any member is built. Errors of the base constructor pass outside the try block and do
  // not get its message.
  Equirectangular::Equirectangular(Pvl &label, bool allowDefaults)
      : TProjection(label), m_centerLongitude(0.0), m_centerLatitude(0.0), m_arcs(*this),
        m_parallelRadius(0.0) {
    try {
      readCenter(label, allowDefaults);
    }
    catch (IException &e) {
      throw IException(e, IException::UnclassifiedError,
                       "Projection failed.  Invalid label group [Mapping]", TAVI_FILEINFO);
    }
  }

  Equirectangular::~Equirectangular() = default;

  void Equirectangular::readCenter(Pvl &label, bool allowDefaults) {
    m_centerLongitude = CenterKeyword::read(label, m_mappingGrp, "CenterLongitude",
                                            "MinimumLongitude", "MaximumLongitude", allowDefaults);
    // With defaults allowed and no keyword, a latitude range of 30 to 60 gives a centre of 45.
    m_centerLatitude = CenterKeyword::read(label, m_mappingGrp, "CenterLatitude",
                                           "MinimumLatitude", "MaximumLatitude", allowDefaults);
    // At a pole the standard parallel is a point: every longitude would map to x = 0.
    if (!(std::fabs(m_centerLatitude) < 90.0)) {
      throw IException(IException::UnclassifiedError,
                       "Projection failed. [CenterLatitude] of [" + toString(m_centerLatitude, 14) +
                           "] must lie between -90 and 90, both excluded",
                       TAVI_FILEINFO);
    }
    // Has to follow the pole check, since SetCoordinate divides by this value. On a sphere a
    // centre latitude of 60 gives half the equatorial radius.
    m_parallelRadius = m_arcs.parallelRadius(m_centerLatitude);
  }

  bool Equirectangular::operator==(const Projection &proj) {
    if (!TProjection::operator==(proj)) {
      return false;
    }
    // The cast gives null for another kind of projection. The parallel radius is derived, so it is
    // not compared.
    const Equirectangular *other = dynamic_cast<const Equirectangular *>(&proj);
    return other && m_centerLongitude == other->m_centerLongitude &&
           m_centerLatitude == other->m_centerLatitude;
  }

  QString Equirectangular::Name() const {
    return "Equirectangular";
  }

  QString Equirectangular::Version() const {
    return "1.0";
  }

  double Equirectangular::TrueScaleLatitude() const {
    return m_centerLatitude;
  }

  bool Equirectangular::IsEquatorialCylindrical() {
    return true;
  }

  bool Equirectangular::SetGround(double lat, double lon) {
    // Negated so that NaN fails as well; a longitude that is no finite number has no x.
    if (lat == Null || lon == Null || !(std::fabs(lat) <= 90.0) || !std::isfinite(lon)) {
      m_good = false;
      return false;
    }
    m_latitude = lat;
    m_longitude = lon;
    // With centre 10, longitude 30 is 20 degrees east in a positive east label and -20 in a
    // positive west one. The difference is not wrapped: 370 lies a whole turn right of 10.
    const double eastward = IsPositiveEast() ? lon - m_centerLongitude : m_centerLongitude - lon;
    m_good = true;
    SetComputedXY(m_parallelRadius * eastward * RadiansPerDegree, m_arcs.meridianDistance(lat));
    return true;
  }

  bool Equirectangular::SetCoordinate(double x, double y) {
    if (nullPoint(x, y)) {
      return false;
    }
    // latitudeAt sees y alone and would let a bad x through; a y that is infinite or NaN it
    // rejects itself.
    if (!std::isfinite(x)) {
      m_good = false;
      return false;
    }
    SetXY(x, y);
    double lat = 0.0;
    if (!m_arcs.latitudeAt(GetY(), lat)) {
      m_good = false;
      return false;
    }
    const double eastward = GetX() / m_parallelRadius * DegreesPerRadian;
    m_latitude = lat;
    // The longitude is not folded into a domain: centre 180 and 270 degrees eastward give 450,
    // which SetGround takes back to the same x.
    m_longitude = IsPositiveEast() ? m_centerLongitude + eastward : m_centerLongitude - eastward;
    m_good = true;
    return true;
  }

  bool Equirectangular::XYRange(double &minX, double &maxX, double &minY, double &maxY) {
    if (!xyRangeAvailable(minX, maxX, minY, maxY)) {
      return false;
    }
    // Meridians and parallels are straight lines: the corners hold the extremes.
    resetXYRange();
    for (double lat : {m_minimumLatitude, m_maximumLatitude}) {
      for (double lon : {m_minimumLongitude, m_maximumLongitude}) {
        XYRangeCheck(lat, lon);
      }
    }
    return reportXYRange(minX, maxX, minY, maxY);
  }

  PvlGroup Equirectangular::Mapping() {
    // The constructor has read both keywords from m_mappingGrp, so they are present here, defaults
    // included.
    return CenterKeyword::appended(TProjection::Mapping(), m_mappingGrp,
                                   {"CenterLongitude", "CenterLatitude"});
  }

  PvlGroup Equirectangular::MappingLatitudes() {
    return CenterKeyword::appended(TProjection::MappingLatitudes(), m_mappingGrp,
                                   {"CenterLatitude"});
  }

  PvlGroup Equirectangular::MappingLongitudes() {
    return CenterKeyword::appended(TProjection::MappingLongitudes(), m_mappingGrp,
                                   {"CenterLongitude"});
  }
}

//! The creating routine that "Projection.plugin" names.
extern "C" Tavi::Projection *EquirectangularPlugin(Tavi::Pvl &label, bool allowDefaults) {
  // The caller owns the new object; an invalid label leaves as an IException.
  return new Tavi::Equirectangular(label, allowDefaults);
}
