#ifndef PolygonTools_h
#define PolygonTools_h

#include <memory>

#include <QString>

namespace geos {
  namespace geom {
    class Coordinate;
    class CoordinateSequence;
    class Geometry;
    class GeometryFactory;
    class LinearRing;
    class LineString;
    class MultiPolygon;
    class Polygon;
  }
}

namespace Tavi {
  class TProjection;
  class UniversalGroundMap;

  /**
   * The toolbox of footprint geometry that footprints, overlaps and the
   * programs share: conversions and copies, despiking and repair, rounding
   * and tolerant equality, the guarded overlays, the 0/360 seam, GML output
   * and the transforms through projections and ground maps.
   *
   * Every geometry it makes comes from one factory of floating precision,
   * with two-dimensional coordinates whose z is NaN. No operation changes
   * what it is given, or takes it over unless handed it as a unique_ptr:
   * every geometry it returns is the caller's (new, or the one so handed
   * over), and nothing it made on the way is left behind when it raises.
   * A null geometry, projection or ground map is refused with an
   * IException. The toolbox keeps no state, so its operations may run on
   * any thread at once; only a projection or ground map handed to a
   * transform is moved by it.
   */
  class PolygonTools {
    public:
      PolygonTools() = delete;

      /**
       * The factory that footprint geometries are made and read with, shared
       * by every thread. It lives as long as the process: GEOS's count of a
       * factory's geometries is not safe across threads, so it is never
       * handed the factory to delete.
       */
      static const geos::geom::GeometryFactory &globalFactory();

      /**
       * The polygons of a geometry (a polygon, a multipolygon or a collection
       * of them) as one multipolygon. Anything without area (empty, points,
       * lines, or an area within twice the machine epsilon) gives an empty one.
       */
      static std::unique_ptr<geos::geom::MultiPolygon> MakeMultiPolygon(
          const geos::geom::Geometry *geometry);
      /**
       * The same, taking the geometry over: a multipolygon with area, of
       * which the copying form gives a copy, comes back itself.
       */
      static std::unique_ptr<geos::geom::MultiPolygon> MakeMultiPolygon(
          std::unique_ptr<geos::geom::Geometry> geometry);
      /**
       * What MakeMultiPolygon() gives, for reading: the geometry itself
       * where that would be a copy of it, else the multipolygon made, which
       * the holder keeps.
       */
      static const geos::geom::MultiPolygon *AsMultiPolygon(
          const geos::geom::Geometry *geometry, std::unique_ptr<geos::geom::MultiPolygon> &holder);
      static std::unique_ptr<geos::geom::MultiPolygon> CopyMultiPolygon(
          const geos::geom::MultiPolygon *multiPolygon);
      static std::unique_ptr<geos::geom::MultiPolygon> CopyMultiPolygon(
          const geos::geom::MultiPolygon &multiPolygon);
      /**
       * Area over the square of the envelope's longer side: 1 for a square,
       * near 0 for a sliver, NaN or infinite for an empty or degenerate one.
       */
      static double Thickness(const geos::geom::MultiPolygon *multiPolygon);
      //! "Polygon", "Multi Polygon" ... as users read them; "UNKNOWN" for other types.
      static QString GetGeometryName(const geos::geom::Geometry *geometry);
      /**
       * The place of the leading digit: 1 for 1 to 10, 2 above 10 up to 100,
       * 0 for 0.1 up to 1, and 0 for exactly 0. A value that is not finite
       * gives 1.
       */
      static int DecimalPlace(double value);

      //! Whether middle is a spike seen from first: last runs straight back toward first.
      static bool TestSpiked(geos::geom::Coordinate first, geos::geom::Coordinate middle,
                             geos::geom::Coordinate last);
      /**
       * The same test measured on GEOS geometries made of the points: what
       * TestSpiked answers for coordinates that are not finite, and the
       * plain form its direct measures give bit for bit otherwise.
       */
      static bool TestSpikedAsGeometries(geos::geom::Coordinate first,
                                         geos::geom::Coordinate middle,
                                         geos::geom::Coordinate last);
      //! The spike test from both sides.
      static bool IsSpiked(geos::geom::Coordinate first, geos::geom::Coordinate middle,
                           geos::geom::Coordinate last);
      /**
       * The closed line as a ring without spikes, the ring walked around
       * its start; empty when fewer than three vertices remain.
       */
      static std::unique_ptr<geos::geom::LinearRing> Despike(const geos::geom::LineString *line);
      /**
       * Every ring despiked and, where GEOS finds it invalid, repaired; a
       * polygon that cannot be made valid is kept as it was. Refused when
       * the result is invalid, empty, or differs in area by more than half.
       */
      static std::unique_ptr<geos::geom::MultiPolygon> Despike(
          const geos::geom::MultiPolygon *multiPolygon);
      static std::unique_ptr<geos::geom::MultiPolygon> Despike(const geos::geom::Geometry *geometry);

      //! The ring with vertices merged that fifteen digits cannot tell from their predecessor.
      static std::unique_ptr<geos::geom::LinearRing> FixGeometry(const geos::geom::LinearRing *ring);
      static std::unique_ptr<geos::geom::Polygon> FixGeometry(const geos::geom::Polygon *polygon);
      //! The repaired members that are valid; possibly none.
      static std::unique_ptr<geos::geom::MultiPolygon> FixGeometry(
          const geos::geom::MultiPolygon *multiPolygon);
      //! Rings, polygons, multipolygons and collections of them.
      static std::unique_ptr<geos::geom::Geometry> FixGeometry(const geos::geom::Geometry *geometry);

      //! The value rounded to the given number of significant digits; NaN and infinities stay.
      static double ReducePrecision(double value, unsigned int precision);
      static geos::geom::Coordinate ReducePrecision(const geos::geom::Coordinate &coordinate,
                                                    unsigned int precision);
      //! The rounded ring, despiked; refused when it is not valid.
      static std::unique_ptr<geos::geom::LinearRing> ReducePrecision(
          const geos::geom::LinearRing *ring, unsigned int precision);
      static std::unique_ptr<geos::geom::Polygon> ReducePrecision(
          const geos::geom::Polygon *polygon, unsigned int precision);
      //! The rounded members that are not empty.
      static std::unique_ptr<geos::geom::MultiPolygon> ReducePrecision(
          const geos::geom::MultiPolygon *multiPolygon, unsigned int precision);
      //! Rings, polygons, multipolygons and collections of them.
      static std::unique_ptr<geos::geom::Geometry> ReducePrecision(
          const geos::geom::Geometry *geometry, unsigned int precision);

      /**
       * Equality to fifteen significant digits. Values of different decimal
       * places differ; a value that is not finite equals only itself.
       */
      static bool Equal(double first, double second);
      //! x and y equal to fifteen digits; z is not compared.
      static bool Equal(const geos::geom::Coordinate &first, const geos::geom::Coordinate &second);
      /**
       * The same closed cycle of vertices from any start, in the same
       * direction: a ring equals itself rotated, not reversed. Two lines
       * without vertices are equal.
       */
      static bool Equal(const geos::geom::LineString *first, const geos::geom::LineString *second);
      //! Equal exterior rings and the interior rings equal in pairs, in any order.
      static bool Equal(const geos::geom::Polygon *first, const geos::geom::Polygon *second);
      //! The members equal in pairs, in any order.
      static bool Equal(const geos::geom::MultiPolygon *first,
                        const geos::geom::MultiPolygon *second);

      /**
       * The two polygons as one where a run of at least two of their
       * vertices agrees to thirteen digits; null when they share no such run.
       */
      static std::unique_ptr<geos::geom::MultiPolygon> FixSeam(const geos::geom::Polygon *first,
                                                               const geos::geom::Polygon *second);
      //! The members merged wherever two of them share a seam.
      static std::unique_ptr<geos::geom::MultiPolygon> FixSeam(
          const geos::geom::MultiPolygon *multiPolygon);

      /**
       * One GEOS overlay (1 intersection, 2 union, 3 difference, 4
       * symmetric difference) of the polygons of both geometries, made
       * robust: the first is snapped onto the second, a failing overlay is
       * tried again on both rounded to 14 and then 13 digits, and an invalid
       * result is repaired if the repair keeps its area. GEOS's own
       * exception passes out when the last attempt fails.
       */
      static std::unique_ptr<geos::geom::Geometry> Operate(const geos::geom::Geometry *first,
                                                           const geos::geom::Geometry *second,
                                                           unsigned int operation);
      static std::unique_ptr<geos::geom::Geometry> Intersect(const geos::geom::Geometry *first,
                                                             const geos::geom::Geometry *second);
      //! What of the first lies outside the second.
      static std::unique_ptr<geos::geom::Geometry> Difference(const geos::geom::Geometry *first,
                                                              const geos::geom::Geometry *second);

      /**
       * A longitude/latitude polygon whose edges jump across the 0/360
       * meridian as pieces each within 0 to 360. The seam vertices of the
       * cut lie at least SeamSpacing apart, as a footprint's do.
       */
      static std::unique_ptr<geos::geom::MultiPolygon> SplitPolygonOn360(
          const geos::geom::Polygon *polygon);
      /**
       * The closest spacing (degrees) of the vertices that seam cuts and
       * pole detours put along a meridian: a first edge across the seam of a
       * tiny fraction of a degree would otherwise ask for millions of them.
       * They lie on straight edges, so their spacing does not change the
       * shape that is cut.
       */
      static constexpr double SeamSpacing = 0.1;
      /**
       * A closed longitude/latitude outline, unwrapped across the 0/360
       * meridian and cut there: the outline as one polygon when it does not
       * cross, else its pieces beyond the meridian moved back into 0 to 360,
       * then the pieces within. An edge along a pole from longitude 0 to
       * 360 or back (the footprint's run round an enclosed pole) does not
       * count as a crossing; every other edge that jumps across does, one
       * along a pole too. Any failure is raised as an unclassified error whose
       * message is the given start followed by its cause; the splitting of
       * polygons and the footprint's own seam repair share it, each with its
       * own start. The cut's seam edges carry vertices spaced by the first
       * crossing edge's length, but never closer than minimumSpacing
       * (degrees) when that is above 0: a tiny first edge would otherwise
       * ask for 180 / its length of them.
       */
      static std::unique_ptr<geos::geom::MultiPolygon> CutOutlineOn360(
          const geos::geom::CoordinateSequence &outline, const QString &failureStart,
          double minimumSpacing = 0.0);
      //! The 0 to 360 multipolygon in -180 to 180, halves that met at 0/360 merged again.
      static std::unique_ptr<geos::geom::MultiPolygon> To180(
          const geos::geom::MultiPolygon *multiPolygon);

      /**
       * Longitude/latitude to projection x/y. The projection's success is
       * not looked at: a vertex it cannot map takes the x/y it still holds,
       * which for the projections of the library is the previous vertex's.
       * Holes and polygons that come out invalid, empty or, for polygons, of
       * area 1e-14 or less are left out.
       */
      static std::unique_ptr<geos::geom::MultiPolygon> LatLonToXY(
          const geos::geom::MultiPolygon &lonLatPolygon, TProjection *projection);
      //! Projection x/y (through the world mapper, if any) to the projection's longitude/latitude.
      static std::unique_ptr<geos::geom::MultiPolygon> XYToLatLon(
          const geos::geom::MultiPolygon &xyPolygon, TProjection *projection);
      /**
       * Longitude/latitude to sample/line. Exterior-ring vertices that miss
       * the image or the body are left out, the ring closed again; a vertex
       * of an interior ring that does not map takes the sample and line of
       * the last point the ground map set, as the ground map's success is not
       * looked at there.
       */
      static std::unique_ptr<geos::geom::MultiPolygon> LatLonToSampleLine(
          const geos::geom::MultiPolygon &lonLatPolygon, UniversalGroundMap *groundMap);

      /**
       * A GML 2.1.2 feature collection of one multipolygon feature whose
       * coordinates are all the vertices of all members in one outer ring,
       * as GIS software reads footprints. The id and the schema file name
       * are escaped for XML; ordinary ones appear as they are.
       */
      static QString ToGML(const geos::geom::MultiPolygon *multiPolygon, const QString &id,
                           const QString &schemaFile);
      //! The XML schema of that feature type.
      static QString GMLSchema();
  };
}

#endif
