#include "Sinusoidal.h"

#include <cmath>

#include "CenterKeyword.h"
#include "IException.h"
#include "Pvl.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"

namespace Tavi {
  namespace {
    const double RadiansPerDegree = M_PI / 180.0;
    const double DegreesPerRadian = 180.0 / M_PI;
    //! Metres: a micrometre, far below any pixel, and far above the roundings of a pixel grid.
    const double EdgeTolerance = 1e-6;
  }

  Sinusoidal::Sinusoidal(Pvl &label, bool allowDefaults)
      : TProjection(label), m_centerLongitude(0.0), m_arcs(*this) {
    try {
      m_centerLongitude = CenterKeyword::read(label, m_mappingGrp, "CenterLongitude",
                                              "MinimumLongitude", "MaximumLongitude",
                                              allowDefaults);
    }
    catch (IException &e) {
      throw IException(e, IException::UnclassifiedError,
                       "Projection failed.  Invalid label group [Mapping]", TAVI_FILEINFO);
    }
  }

  Sinusoidal::~Sinusoidal() = default;

  bool Sinusoidal::operator==(const Projection &proj) {
    if (!TProjection::operator==(proj)) {
      return false;
    }
    const Sinusoidal *other = dynamic_cast<const Sinusoidal *>(&proj);
    return other && m_centerLongitude == other->m_centerLongitude;
  }

  QString Sinusoidal::Name() const {
    return "Sinusoidal";
  }

  QString Sinusoidal::Version() const {
    return "1.0";
  }

  bool Sinusoidal::SetGround(double lat, double lon) {
    // Negated so that NaN fails as well; a longitude that is no finite number has no x.
    if (lat == Null || lon == Null || !(std::fabs(lat) <= 90.0) || !std::isfinite(lon)) {
      m_good = false;
      return false;
    }
    m_latitude = lat;
    m_longitude = lon;
    m_good = true;
    SetComputedXY(m_arcs.parallelRadius(lat) * eastwardOfCenter(lon) * RadiansPerDegree,
                  m_arcs.meridianDistance(lat));
    return true;
  }

  double Sinusoidal::eastwardOfCenter(double lon) const {
    const double eastward = IsPositiveEast() ? lon - m_centerLongitude : m_centerLongitude - lon;
    // Every point of the globe lies on the map, whatever the longitude
    // domain says: longitudes are taken the short way round from the centre.
    if (eastward > 180.0 || eastward < -180.0) {
      return std::remainder(eastward, 360.0);
    }
    return eastward;
  }

  bool Sinusoidal::SetCoordinate(double x, double y) {
    if (nullPoint(x, y)) {
      return false;
    }
    SetXY(x, y);
    double lat = 0.0;
    if (!m_arcs.latitudeAt(GetY(), lat)) {
      m_good = false;
      return false;
    }
    // The map ends where its parallel does, half a turn either side of the
    // central meridian; a point a rounding beyond the edge (or beside a
    // pole, where the parallel is a point) is on the edge.
    const double unrotatedX = GetX();
    const double radius = m_arcs.parallelRadius(lat);
    if (!(std::fabs(unrotatedX) <= radius * M_PI + EdgeTolerance)) {
      m_good = false;
      return false;
    }
    const double eastward =
        unrotatedX == 0.0
            ? 0.0
            : std::fmax(-180.0, std::fmin(180.0, unrotatedX / radius * DegreesPerRadian));
    m_latitude = lat;
    m_longitude = IsPositiveEast() ? m_centerLongitude + eastward : m_centerLongitude - eastward;
    m_good = true;
    return true;
  }

  bool Sinusoidal::XYRange(double &minX, double &maxX, double &minY, double &maxY) {
    if (!xyRangeAvailable(minX, maxX, minY, maxY)) {
      return false;
    }
    // y grows with latitude alone; |x| is largest where the parallel is
    // longest, at the range's edge nearest the equator.
    resetXYRange();
    const double nearestEquator =
        m_minimumLatitude > 0.0 ? m_minimumLatitude
                                : (m_maximumLatitude < 0.0 ? m_maximumLatitude : 0.0);
    for (double lat : {m_minimumLatitude, nearestEquator, m_maximumLatitude}) {
      for (double lon : {m_minimumLongitude, m_maximumLongitude}) {
        XYRangeCheck(lat, lon);
      }
    }
    // A range across the meridian opposite the centre reaches both edges of the map.
    const double opposite = m_centerLongitude + 180.0;
    const double firstOpposite =
        opposite + 360.0 * std::floor((m_minimumLongitude - opposite) / 360.0 + 1.0);
    if (firstOpposite < m_maximumLongitude) {
      XYRangeCheck(nearestEquator, m_centerLongitude - 180.0);
      XYRangeCheck(nearestEquator, m_centerLongitude + 180.0);
    }
    return reportXYRange(minX, maxX, minY, maxY);
  }

  PvlGroup Sinusoidal::Mapping() {
    return CenterKeyword::appended(TProjection::Mapping(), m_mappingGrp, {"CenterLongitude"});
  }

  PvlGroup Sinusoidal::MappingLongitudes() {
    return CenterKeyword::appended(TProjection::MappingLongitudes(), m_mappingGrp,
                                   {"CenterLongitude"});
  }
}

//! The creating routine that "Projection.plugin" names.
extern "C" Tavi::Projection *SinusoidalPlugin(Tavi::Pvl &label, bool allowDefaults) {
  return new Tavi::Sinusoidal(label, allowDefaults);
}
