/*
 * Wraps one GEOS geometry and its prepared form, and answers measures, predicates and derived
 * geometries from them. Whatever the source, the geometry comes in through setGeometry, which
 * takes the pointer over, and goes out through destroy, which also forgets the cached validity and
 * emptiness. GEOS calls share the context of the single GisTopology, which also raises the errors
 * GEOS reported. An undefined or invalid geometry is not an error to most questions: it gets a
 * neutral answer such as false, 0.0 or an undefined GisGeometry.
 */
#include "GisGeometry.h"

#include <cmath>

#include <geos_c.h>

#include "Cube.h"
#include "GisBlob.h"
#include "GisTopology.h"
#include "IException.h"
#include "SpecialPixel.h"

namespace Tavi {
  namespace {
    GisTopology &topology() {
      return *GisTopology::instance();
    }

    //! The topology's context, which every GEOS call of a geometry goes through.
    GEOSContextHandle_t context() {
      return topology().context();
    }

    /**
     * A GEOS answer of 0 or 1, true only for 1; GEOS's failure value (2)
     * raises the error GEOS reported with it.
     */
    bool answer(char result) {
      // When there is no reported error to raise, control comes back here and the failure value
      // reads as false.
      if (result != 0 && result != 1) {
        topology().raiseReportedError();
      }
      return result == 1;
    }

    //! A GEOS measure; 0.0 when GEOS fails without saying why.
    double measured(int status, double value) {
      if (status != 1) {
        topology().raiseReportedError();
        return 0.0;
      }
      return value;
    }

    //! A geometry GEOS made, or its reported error.
    GEOSGeometry *made(GEOSGeometry *geom) {
      // Null can still be returned when GEOS reported nothing, so a caller must test for it or
      // hand it to the GisGeometry constructor, which refuses null.
      if (!geom) {
        topology().raiseReportedError();
      }
      return geom;
    }

    //! Whether a coordinate sequence holds a number GEOS cannot simplify around (see below).
    bool holdsTinyCoordinate(const GEOSCoordSequence *sequence) {
      unsigned int size = 0;
      // A sequence that cannot be read counts as holding no tiny number.
      if (!sequence || GEOSCoordSeq_getSize_r(context(), sequence, &size) != 1) {
        return false;
      }
      for (unsigned int i = 0; i < size; i++) {
        double x = 0.0;
        double y = 0.0;
        if (GEOSCoordSeq_getX_r(context(), sequence, i, &x) == 1 && GEOSCoordSeq_getY_r(context(), sequence, i, &y) == 1) {
          for (const double value : {x, y}) {
            // Zero itself is harmless and let through. The bound leaves room for squaring: 1e-140
            // squared is 1e-280, still a normal double, while 1e-170 squared would be 1e-340,
            // which becomes 0.
            if (value != 0.0 && std::fabs(value) < 1e-140) {
              return true;
            }
          }
        }
      }
      return false;
    }

    // Finds the coordinate sequences by type: points and lines hold one, a polygon has one for its
    // shell and one for each hole, and other types recurse into their members. The search stops at
    // the first tiny number.
    bool holdsTinyCoordinate(const GEOSGeometry *geom) {
      switch (GEOSGeomTypeId_r(context(), geom)) {
        case GEOS_POINT:
        case GEOS_LINESTRING:
        case GEOS_LINEARRING:
          return holdsTinyCoordinate(GEOSGeom_getCoordSeq_r(context(), geom));
        case GEOS_POLYGON: {
          if (holdsTinyCoordinate(GEOSGetExteriorRing_r(context(), geom))) {
            return true;
          }
          const int rings = GEOSGetNumInteriorRings_r(context(), geom);
          for (int r = 0; r < rings; r++) {
            if (holdsTinyCoordinate(GEOSGetInteriorRingN_r(context(), geom, r))) {
              return true;
            }
          }
          return false;
        }
        default: {
          const int members = GEOSGetNumGeometries_r(context(), geom);
          for (int m = 0; m < members; m++) {
            const GEOSGeometry *member = GEOSGetGeometryN_r(context(), geom, m);
            // GEOS gives a single geometry back as its own member 0, so the comparison with geom
            // keeps an unlisted single type from recursing forever.
            if (member && member != geom && holdsTinyCoordinate(member)) {
              return true;
            }
          }
          return false;
        }
      }
    }

    /**
     * Whether GEOS's topology-preserving simplification finishes with the
     * geometry. It measures distances to segments through squared lengths:
     * past about 1e154 they are infinite, for vertices closer than about
     * 1e-154 they are 0, and either way the distances are NaN, no vertex is
     * ever the furthest, and the splitting recurses until the stack is gone
     * or runs for hours. (Past 2^1023 its quadtree of segments, growing a
     * node by powers of two, never ends either.) So the extent must stay
     * within 1e150 both ways and no coordinate lie between 0 and 1e-140.
     */
    bool simplifiable(const GEOSGeometry *geom) {
      double minX = 0.0, maxX = 0.0, minY = 0.0, maxY = 0.0;
      if (GEOSGeom_getXMin_r(context(), geom, &minX) != 1 || GEOSGeom_getXMax_r(context(), geom, &maxX) != 1 ||
          GEOSGeom_getYMin_r(context(), geom, &minY) != 1 || GEOSGeom_getYMax_r(context(), geom, &maxY) != 1) {
        // An empty geometry has no extent; GEOS simplifies it to itself.
        return true;
      }
      const double largest = 1e150;
      // It is the extent that counts, not each coordinate: x from -1e150 to 1e150 spans 2e150 and
      // is refused. A NaN extent fails the comparisons and is refused as well.
      return maxX - minX <= largest && maxY - minY <= largest && !holdsTinyCoordinate(geom);
    }
  }

  GisGeometry::GisGeometry() : m_type(None), m_geom(nullptr), m_preparedGeom(nullptr) {
    GisTopology::instance();
  }

  GisGeometry::GisGeometry(const double xlongitude, const double ylatitude)
      : m_type(GeosGis), m_geom(nullptr), m_preparedGeom(nullptr) {
    GisTopology::instance();
    setGeometry(makePoint(xlongitude, ylatitude));
  }

  // Takes ownership of the geometry, which the caller must not free afterwards.
  GisGeometry::GisGeometry(GEOSGeom_t *geom)
      : m_type(GeosGis), m_geom(nullptr), m_preparedGeom(nullptr) {
    GisTopology::instance();
    if (!geom) {
      throw IException(IException::ProgrammerError,
                       "A GisGeometry cannot be made from a null GEOS geometry", TAVI_FILEINFO);
    }
    setGeometry(geom);
  }

  GisGeometry::GisGeometry(Cube &cube)
      : m_type(TaviCube), m_geom(nullptr), m_preparedGeom(nullptr) {
    GisTopology::instance();
    setGeometry(fromCube(cube));
  }

  // Only WKT, WKB and TaviCube name something a string can give; for TaviCube the string is the
  // cube's file name. GeosGis and None raise a programmer error.
  GisGeometry::GisGeometry(const QString &gisSource, const Type t)
      : m_type(t), m_geom(nullptr), m_preparedGeom(nullptr) {
    GisTopology::instance();
    if (t == WKT) {
      setGeometry(topology().geomFromWKT(gisSource));
    }
    else if (t == WKB) {
      setGeometry(topology().geomFromWKB(gisSource));
    }
    else if (t == TaviCube) {
      // The cube lives only for this block; the geometry is built from its footprint text and
      // needs the cube no longer.
      Cube cube;
      cube.open(gisSource, "r");
      setGeometry(fromCube(cube));
    }
    else {
      throw IException(IException::ProgrammerError,
                       QString("Unknown GIS type given [%1]").arg(typeToString(t)), TAVI_FILEINFO);
    }
  }

  // The geometry is cloned, not shared, because each object destroys its own; setGeometry then
  // prepares the clone afresh. Copying an undefined geometry takes over only its type.
  GisGeometry::GisGeometry(const GisGeometry &geom)
      : m_type(geom.m_type), m_geom(nullptr), m_preparedGeom(nullptr) {
    GisTopology::instance();
    if (geom.isDefined()) {
      setGeometry(topology().clone(geom.m_geom));
    }
  }

  GisGeometry::~GisGeometry() {
    destroy();
  }

  GisGeometry &GisGeometry::operator=(GisGeometry const &geom) {
    // Without this test, assigning an object to itself would free the geometry before it could be
    // cloned.
    if (this != &geom) {
      destroy();
      m_type = geom.m_type;
      if (geom.isDefined()) {
        setGeometry(topology().clone(geom.m_geom));
      }
    }
    return *this;
  }

  bool GisGeometry::isDefined() const {
    return m_geom != nullptr;
  }

  bool GisGeometry::isValid() const {
    if (!isDefined()) {
      return false;
    }
    // A negative value means not asked yet. If GEOS's error is raised, the value stays negative
    // and the next call asks again.
    if (m_validity < 0) {
      m_validity = answer(GEOSisValid_r(context(), m_geom)) ? 1 : 0;
    }
    return m_validity == 1;
  }

  QString GisGeometry::isValidReason() const {
    if (!isDefined()) {
      return "Not defined!";
    }
    char *reason = GEOSisValidReason_r(context(), m_geom);
    if (!reason) {
      topology().raiseReportedError();
    }
    // The text is copied before GEOS's own string is released.
    const QString text = QString::fromLatin1(reason ? reason : "");
    topology().destroy(reason);
    return text;
  }

  GisGeometry::Type GisGeometry::type() const {
    return m_type;
  }

  // Ignores case and accepts every name typeToString gives, so the two agree both ways. An unknown
  // name gives None, which the string constructor refuses.
  GisGeometry::Type GisGeometry::type(const QString &gstrType) {
    const QString name = gstrType.toLower();
    if (name == "wkt") {
      return WKT;
    }
    if (name == "wkb") {
      return WKB;
    }
    if (name == "cube" || name == "tavicube") {
      return TaviCube;
    }
    if (name == "geometry" || name == "geosgis" || name == "gis" || name == "geos") {
      return GeosGis;
    }
    return None;
  }

  QString GisGeometry::typeToString(const Type &type) {
    switch (type) {
      case WKT:
        return "WKT";
      case WKB:
        return "WKB";
      case TaviCube:
        return "TaviCube";
      case GeosGis:
        return "GeosGis";
      default:
        return "None";
    }
  }

  // The pointer stays owned by this object and is null when undefined; assigning to the object or
  // destroying it ends its life. The same holds for preparedGeometry.
  const GEOSGeom_t *GisGeometry::geometry() const {
    return m_geom;
  }

  const GEOSPrepGeom_t *GisGeometry::preparedGeometry() const {
    return m_preparedGeom;
  }

  // The caller owns the copy, which is never null; an undefined geometry gives an undefined copy
  // of type None.
  GisGeometry *GisGeometry::clone() const {
    if (!isDefined()) {
      return new GisGeometry();
    }
    GisGeometry *copy = new GisGeometry(*this);
    return copy;
  }

  // True for an undefined or invalid geometry too, so true alone does not prove that the geometry
  // has no points.
  bool GisGeometry::isEmpty() const {
    if (!isValid()) {
      return true;
    }
    if (m_emptiness < 0) {
      m_emptiness = answer(GEOSisEmpty_r(context(), m_geom)) ? 1 : 0;
    }
    return m_emptiness == 1;
  }

  // The area is planar, in squared coordinate units: a box of 2 by 3 degrees gives 6, whatever its
  // latitude.
  double GisGeometry::area() const {
    if (!isValid()) {
      return 0.0;
    }
    double value = 0.0;
    const int status = GEOSArea_r(context(), m_geom, &value);
    return measured(status, value);
  }

  // In coordinate units; for a polygon this is the length of all its rings, holes included.
  double GisGeometry::length() const {
    if (!isValid()) {
      return 0.0;
    }
    double value = 0.0;
    const int status = GEOSLength_r(context(), m_geom, &value);
    return measured(status, value);
  }

  // The distance is 0.0 both for geometries that touch and when either one is invalid, so validity
  // must be checked separately to tell these apart. Null is returned only when GEOS fails without
  // a reported error.
  double GisGeometry::distance(const GisGeometry &target) const {
    if (!bothValid(target)) {
      return 0.0;
    }
    double value = 0.0;
    if (GEOSDistance_r(context(), m_geom, target.m_geom, &value) != 1) {
      topology().raiseReportedError();
      return Null;
    }
    return value;
  }

  // Counts stored coordinates, so the closing vertex of a ring counts again: a square has 5
  // points, and a multipolygon of two triangles has 4 + 4 = 8.
  int GisGeometry::points() const {
    if (!isValid()) {
      return 0;
    }
    const int members = GEOSGetNumGeometries_r(context(), m_geom);
    if (members < 0) {
      topology().raiseReportedError();
      return 0;
    }
    int total = 0;
    for (int i = 0; i < members; ++i) {
      const int count =
          GEOSGetNumCoordinates_r(context(), GEOSGetGeometryN_r(context(), m_geom, i));
      if (count < 0) {
        topology().raiseReportedError();
        return 0;
      }
      total += count;
    }
    return total;
  }

  bool GisGeometry::intersects(const GisGeometry &target) const {
    if (!bothValid(target)) {
      return false;
    }
    // The prepared form, when there is one, stands for this geometry only; the target is always
    // passed plain. For many tests against one geometry, that one should be the object asked.
    return answer(m_preparedGeom
                      ? GEOSPreparedIntersects_r(context(), m_preparedGeom, target.m_geom)
                      : GEOSIntersects_r(context(), m_geom, target.m_geom));
  }

  // A target that lies wholly on this geometry's boundary is not contained, though it intersects.
  bool GisGeometry::contains(const GisGeometry &target) const {
    if (!bothValid(target)) {
      return false;
    }
    return answer(m_preparedGeom ? GEOSPreparedContains_r(context(), m_preparedGeom, target.m_geom)
                                 : GEOSContains_r(context(), m_geom, target.m_geom));
  }

  // Not simply the opposite of intersects: with an invalid geometry on either side both return
  // false.
  bool GisGeometry::disjoint(const GisGeometry &target) const {
    if (!bothValid(target)) {
      return false;
    }
    return answer(m_preparedGeom ? GEOSPreparedDisjoint_r(context(), m_preparedGeom, target.m_geom)
                                 : GEOSDisjoint_r(context(), m_geom, target.m_geom));
  }

  // A square wholly inside another does not overlap it; each must have a part outside the other.
  bool GisGeometry::overlaps(const GisGeometry &target) const {
    if (!bothValid(target)) {
      return false;
    }
    return answer(m_preparedGeom ? GEOSPreparedOverlaps_r(context(), m_preparedGeom, target.m_geom)
                                 : GEOSOverlaps_r(context(), m_geom, target.m_geom));
  }

  // Compares the point sets, so the starting vertex and direction of a ring do not matter.
  bool GisGeometry::equals(const GisGeometry &target) const {
    if (!bothValid(target)) {
      return false;
    }
    return answer(GEOSEquals_r(context(), m_geom, target.m_geom));
  }

  // The share of this geometry's own area that the target covers, so the order matters: an area of
  // 4 holding a target of area 1 gives 0.25, while asking the other way round gives 1.0.
  double GisGeometry::intersectRatio(const GisGeometry &target) const {
    if (!bothValid(target)) {
      return 0.0;
    }
    const double whole = area();
    // Points and lines have no area; they end here instead of dividing by zero.
    if (whole == 0.0) {
      return 0.0;
    }
    // The local object owns the intersection and frees it on return, also when area raises.
    const GisGeometry common(made(GEOSIntersection_r(context(), m_geom, target.m_geom)));
    return common.area() / whole;
  }

  // The caller owns the result. An invalid geometry gives an undefined object, not a null pointer,
  // as in convexHull, intersection, g_union and the centroid that returns a geometry.
  GisGeometry *GisGeometry::envelope() const {
    if (!isValid()) {
      return new GisGeometry();
    }
    return new GisGeometry(made(GEOSEnvelope_r(context(), m_geom)));
  }

  GisGeometry *GisGeometry::convexHull() const {
    if (!isValid()) {
      return new GisGeometry();
    }
    return new GisGeometry(made(GEOSConvexHull_r(context(), m_geom)));
  }

  // Unlike the other derived geometries, this one returns a null pointer when there is no result,
  // so callers must test it. The tolerance is a distance in coordinate units.
  GisGeometry *GisGeometry::simplify(const double &tolerance) const {
    if (isDefined() && !simplifiable(m_geom)) {
      return nullptr;
    }
    if (!isValid()) {
      return nullptr;
    }
    GEOSGeometry *simple = made(GEOSTopologyPreserveSimplify_r(context(), m_geom, tolerance));
    return simple ? new GisGeometry(simple) : nullptr;
  }

  // Valid geometries that share nothing give a defined but empty geometry; an undefined one means
  // that an input was invalid.
  GisGeometry *GisGeometry::intersection(const GisGeometry &geom) const {
    if (!bothValid(geom)) {
      return new GisGeometry();
    }
    return new GisGeometry(made(GEOSIntersection_r(context(), m_geom, geom.m_geom)));
  }

  GisGeometry *GisGeometry::g_union(GisGeometry const &geom) const {
    if (!bothValid(geom)) {
      return new GisGeometry();
    }
    return new GisGeometry(made(GEOSUnion_r(context(), m_geom, geom.m_geom)));
  }

  // The centroid of a curved or ringed shape can lie outside it.
  GisGeometry *GisGeometry::centroid() const {
    if (!isValid()) {
      return new GisGeometry();
    }
    return new GisGeometry(made(GEOSGetCentroid_r(context(), m_geom)));
  }

  bool GisGeometry::centroid(double &xlongitude, double &ylatitude) const {
    // Both are set before anything can fail, so a result of false leaves Null in them and no older
    // values.
    xlongitude = Null;
    ylatitude = Null;
    if (!isValid()) {
      return false;
    }
    // This is a bare pointer with no owner, so each way out below has to free it.
    GEOSGeometry *center = made(GEOSGetCentroid_r(context(), m_geom));
    if (!center) {
      return false;
    }
    // The centroid of an empty geometry is an empty point, which has no x or y.
    bool found = false;
    try {
      if (!answer(GEOSisEmpty_r(context(), center))) {
        double x = 0.0;
        double y = 0.0;
        // Both values are read into locals first, so the caller never gets an x without its y.
        if (GEOSGeomGetX_r(context(), center, &x) != 1 ||
            GEOSGeomGetY_r(context(), center, &y) != 1) {
          topology().raiseReportedError();
        }
        else {
          xlongitude = x;
          ylatitude = y;
          found = true;
        }
      }
    }
    catch (...) {
      topology().destroy(center);
      throw;
    }
    topology().destroy(center);
    return found;
  }

  // Takes ownership of geom, also when preparing it fails. It must not be the pointer already
  // held, since destroy frees that first. Null just leaves the object undefined.
  void GisGeometry::setGeometry(GEOSGeom_t *geom) {
    destroy();
    if (!geom) {
      return;
    }
    m_geom = geom;
    try {
      m_preparedGeom = makePrepared(m_geom);
    }
    catch (...) {
      // Freed here because the destructor does not run when a constructor raises.
      topology().destroy(m_geom);
      m_geom = nullptr;
      throw;
    }
  }

  GEOSGeom_t *GisGeometry::makePoint(const double x, const double y) const {
    GEOSCoordSequence *sequence = GEOSCoordSeq_create_r(context(), 1, 2);
    if (!sequence) {
      topology().raiseReportedError();
    }
    if (GEOSCoordSeq_setX_r(context(), sequence, 0, x) != 1 ||
        GEOSCoordSeq_setY_r(context(), sequence, 0, y) != 1) {
      // Freed before the error is raised, since the sequence belongs to this method until a point
      // takes it over.
      topology().destroy(sequence);
      topology().raiseReportedError();
    }
    // The point takes the sequence over, also when it fails.
    return made(GEOSGeom_createPoint_r(context(), sequence));
  }

  GEOSGeom_t *GisGeometry::fromCube(Cube &cube) const {
    const GisBlob footprint(cube);
    return topology().geomFromWKT(footprint.polygon());
  }

  GEOSPrepGeom_t *GisGeometry::makePrepared(const GEOSGeom_t *geom) const {
    return topology().preparedGeometry(geom);
  }

  void GisGeometry::destroy() {
    // The prepared form refers to the geometry, so it goes first. In a new object both pointers
    // are still null when setGeometry calls this.
    topology().destroy(m_preparedGeom);
    m_preparedGeom = nullptr;
    topology().destroy(m_geom);
    m_geom = nullptr;
    // Without these resets the next geometry would inherit the answers cached for the old one.
    m_validity = -1;
    m_emptiness = -1;
  }

  bool GisGeometry::bothValid(const GisGeometry &target) const {
    // The target is not checked when this geometry is already invalid. Each side caches its
    // answer, so repeated comparisons do not validate again.
    return isValid() && target.isValid();
  }
}
