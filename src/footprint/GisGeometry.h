#ifndef GisGeometry_h
#define GisGeometry_h

#include <QString>

struct GEOSGeom_t;
struct GEOSPrepGeom_t;

namespace Tavi {
  class Cube;

  /**
   * One GEOS geometry with its prepared form and a tag saying where it came
   * from: well-known text, hexadecimal well-known binary, a cube's stored
   * footprint, a point, a GEOS handle or a GEOS operation. The resource
   * strategies build geometries from a type name and a text through it,
   * and test, measure, combine and simplify them.
   *
   * A missing or invalid geometry never makes an operation fail: measures
   * answer 0, predicates false and derived shapes an empty geometry. An
   * error GEOS itself reports still raises, once, as a programmer error
   * with GEOS's text (GisTopology). Whenever a geometry is held its
   * prepared form is held too, made when the geometry was taken in; both
   * are released together. Every geometry returned by pointer is new and
   * the caller's. A geometry is used by one thread at a time, and all GEOS
   * work goes through the one topology service, which is not for several
   * threads at once.
   */
  class GisGeometry {
    public:
      enum Type {
        None = 0,
        WKT = 1,
        WKB = 2,
        TaviCube = 3,
        GeosGis = 4
      };

      GisGeometry();
      GisGeometry(const double xlongitude, const double ylatitude);
      //! Takes the handle over; it must not be null.
      explicit GisGeometry(GEOSGeom_t *geom);
      explicit GisGeometry(Cube &cube);
      //! The text read as the type says: WKT, WKB or, for TaviCube, a cube file's footprint.
      GisGeometry(const QString &gisSource, const Type t);
      GisGeometry(const GisGeometry &geom);
      virtual ~GisGeometry();

      GisGeometry &operator=(GisGeometry const &geom);

      bool isDefined() const;
      bool isValid() const;
      QString isValidReason() const;

      Type type() const;
      static Type type(const QString &gstrType);
      static QString typeToString(const Type &type);

      //! The held handles themselves, still this object's.
      const GEOSGeom_t *geometry() const;
      const GEOSPrepGeom_t *preparedGeometry() const;

      GisGeometry *clone() const;
      bool isEmpty() const;
      double area() const;
      double length() const;
      double distance(const GisGeometry &target) const;
      int points() const;

      bool intersects(const GisGeometry &target) const;
      bool contains(const GisGeometry &target) const;
      bool disjoint(const GisGeometry &target) const;
      bool overlaps(const GisGeometry &target) const;
      bool equals(const GisGeometry &target) const;
      //! The share of this geometry's area that the target covers.
      double intersectRatio(const GisGeometry &target) const;

      GisGeometry *envelope() const;
      GisGeometry *convexHull() const;
      //! Null when GEOS gives no simplification.
      GisGeometry *simplify(const double &tolerance) const;
      GisGeometry *intersection(const GisGeometry &geom) const;
      GisGeometry *g_union(GisGeometry const &geom) const;

      GisGeometry *centroid() const;
      //! False, with both set to Null, when there is no centroid.
      bool centroid(double &xlongitude, double &ylatitude) const;

    private:
      void setGeometry(GEOSGeom_t *geom);
      GEOSGeom_t *makePoint(const double x, const double y) const;
      GEOSGeom_t *fromCube(Cube &cube) const;
      GEOSPrepGeom_t *makePrepared(const GEOSGeom_t *geom) const;
      void destroy();
      //! Whether both are valid, the quiet answers' condition.
      bool bothValid(const GisGeometry &target) const;

      Type m_type;
      GEOSGeom_t *m_geom;
      GEOSPrepGeom_t *m_preparedGeom;
      /**
       * GEOS's validity and emptiness answers for the held geometry (1 yes,
       * 0 no), -1 until first asked: the geometry never changes while it is
       * held, and every measure and predicate asks, so selecting among many
       * footprints would otherwise test each one several times. Forgotten
       * whenever the geometry is released.
       */
      mutable int m_validity = -1;
      mutable int m_emptiness = -1;
  };
}

#endif
