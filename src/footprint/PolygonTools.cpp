#include "PolygonTools.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <locale>
#include <sstream>
#include <utility>
#include <vector>

#include <QObject>
#include <QStringList>

#include <geos/algorithm/Area.h>
#include <geos/algorithm/Distance.h>
#include <geos/geom/Coordinate.h>
#include <geos/geom/CoordinateSequence.h>
#include <geos/geom/Envelope.h>
#include <geos/geom/Geometry.h>
#include <geos/geom/GeometryCollection.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/HeuristicOverlay.h>
#include <geos/geom/LineString.h>
#include <geos/geom/LinearRing.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/geom/Point.h>
#include <geos/geom/Polygon.h>
#include <geos/util/GEOSException.h>
#include <geos/util/IllegalArgumentException.h>

#include "IException.h"
#include "SnapReach.h"
#include "ValidityMemo.h"
#include "VertexSnapper.h"
#include "TProjection.h"
#include "UniversalGroundMap.h"

using geos::geom::Coordinate;
using geos::geom::CoordinateSequence;
using geos::geom::Geometry;
using geos::geom::GeometryFactory;
using geos::geom::LineString;
using geos::geom::LinearRing;
using geos::geom::MultiPolygon;
using geos::geom::Polygon;
using geos::util::GEOSException;

namespace Tavi {
  namespace {
    using Vertices = std::vector<Coordinate>;
    using Rings = std::vector<std::unique_ptr<LinearRing>>;
    using Polygons = std::vector<std::unique_ptr<Polygon>>;

    const GeometryFactory &factory() {
      return PolygonTools::globalFactory();
    }

    IException programmerError(const QString &message) {
      return IException(IException::ProgrammerError, message, TAVI_FILEINFO);
    }

    //! The geometry an operation was given, refused when there is none.
    template <typename Kind>
    const Kind &given(const Kind *geometry, const char *operation) {
      if (!geometry) {
        throw programmerError(QString("No geometry was supplied to PolygonTools::") + operation);
      }
      return *geometry;
    }

    //! A coordinate as the toolbox makes them: x and y, z NaN.
    Coordinate planar(double x, double y) {
      return Coordinate(x, y);
    }

    Vertices verticesOf(const CoordinateSequence &sequence) {
      Vertices vertices;
      sequence.toVector(vertices);
      return vertices;
    }

    //! The whole vertex sequence: the exterior ring, then the interior rings.
    Vertices verticesOf(const Geometry &geometry) {
      return verticesOf(*geometry.getCoordinates());
    }

    Vertices verticesOf(const LineString &line) {
      return verticesOf(*line.getCoordinatesRO());
    }

    void closeRing(Vertices &vertices) {
      vertices.push_back(planar(vertices.front().x, vertices.front().y));
    }

    //! A polygon of the rings; holes go with an empty shell, which GEOS refuses to hold them.
    std::unique_ptr<Polygon> polygonOf(std::unique_ptr<LinearRing> shell, Rings holes) {
      if (shell->isEmpty()) {
        holes.clear();
      }
      return factory().createPolygon(std::move(shell), std::move(holes));
    }

    std::unique_ptr<Polygon> polygonOf(Vertices ring) {
      return factory().createPolygon(factory().createLinearRing(std::move(ring)), Rings());
    }

    std::unique_ptr<MultiPolygon> multiPolygonOf(Polygons polygons) {
      return factory().createMultiPolygon(std::move(polygons));
    }

    std::unique_ptr<MultiPolygon> emptyMultiPolygon() {
      return factory().createMultiPolygon();
    }

    // A NaN area is not "without area": it goes on to the type test.
    bool withoutArea(const Geometry &geometry) {
      return geometry.getArea() - DBL_EPSILON <= DBL_EPSILON;
    }

    //! A polygon's structure and every coordinate (z too), for comparing bit for bit.
    void appendShape(const Geometry &geometry, std::vector<double> &shape) {
      shape.push_back(double(geometry.getGeometryTypeId()));
      shape.push_back(double(geometry.getNumGeometries()));
      for (std::size_t g = 0; g < geometry.getNumGeometries(); ++g) {
        const Polygon &polygon = static_cast<const Polygon &>(*geometry.getGeometryN(g));
        shape.push_back(double(polygon.getNumInteriorRing()));
        if (polygon.isEmpty()) {
          shape.push_back(-1.0);
          continue;
        }
        const auto appendRing = [&shape](const LinearRing &ring) {
          const CoordinateSequence &vertices = *ring.getCoordinatesRO();
          shape.push_back(double(vertices.size()));
          for (std::size_t v = 0; v < vertices.size(); ++v) {
            const Coordinate &c = vertices.getAt(v);
            shape.push_back(c.x);
            shape.push_back(c.y);
            shape.push_back(c.z);
          }
        };
        appendRing(*polygon.getExteriorRing());
        for (std::size_t h = 0; h < polygon.getNumInteriorRing(); ++h) {
          appendRing(*polygon.getInteriorRingN(h));
        }
      }
    }

    /**
     * The snap of a thread's last overlay, for its next: the overlap search
     * asks for the intersection of two polygons and then, when one lies
     * inside the other, for their difference, and the snap of the first
     * onto the second (whether it can move a vertex, the snapped polygon
     * and its validity) is the same both times. The snap reads nothing but
     * the two polygons' structure and coordinates and the first one's
     * factory, which are kept and compared bit for bit.
     *
     * Each thread has its own; an overlay replaces it only as it starts,
     * and no overlay runs inside another, so the snapped polygon it holds
     * lives as long as the overlay that uses it.
     */
    class LastSnap {
      public:
        //! The polygon the overlay takes for the first one: the first or its snap onto the second.
        const Geometry *firstFor(const Geometry &first, const Geometry &second, double tolerance) {
          m_asked.clear();
          m_asked.push_back(tolerance);
          appendShape(first, m_asked);
          appendShape(second, m_asked);
          if (m_factory != first.getFactory() || m_asked.size() != m_shape.size() ||
              std::memcmp(m_asked.data(), m_shape.data(), m_asked.size() * sizeof(double)) != 0) {
            m_shape.swap(m_asked);
            m_factory = first.getFactory();
            m_snapped = snapOf(first, second, tolerance);
          }
          return m_snapped ? m_snapped.get() : &first;
        }

      private:
        //! The snapped first polygon when the snap moves a vertex and its result is valid.
        static std::unique_ptr<Geometry> snapOf(const Geometry &first, const Geometry &second,
                                                double tolerance) {
          if (!SnapReach::canMove(first, second, tolerance)) {
            return nullptr;
          }
          std::unique_ptr<Geometry> snapped = VertexSnapper::snapTo(first, second, tolerance);
          return ValidityMemo::isValid(*snapped) ? std::move(snapped) : nullptr;
        }

        std::vector<double> m_shape;
        std::vector<double> m_asked;
        const GeometryFactory *m_factory = nullptr;
        std::unique_ptr<Geometry> m_snapped;
    };

    //! Whether MakeMultiPolygon() gives a copy of the geometry itself: a multipolygon with area.
    bool isItsOwnMultiPolygon(const Geometry &geometry) {
      return geometry.getGeometryTypeId() == geos::geom::GEOS_MULTIPOLYGON && !geometry.isEmpty() &&
             !withoutArea(geometry);
    }

    /**
     * The geometry as MakeMultiPolygon() gives it, without its copy where
     * that would be a copy of the geometry itself (a multipolygon with
     * area): the overlays only read their inputs. Otherwise the converted
     * geometry, kept by the holder.
     */
    const Geometry *asMultiPolygon(const Geometry &geometry, std::unique_ptr<Geometry> &holder) {
      if (isItsOwnMultiPolygon(geometry)) {
        return &geometry;
      }
      holder = PolygonTools::MakeMultiPolygon(&geometry);
      return holder.get();
    }

    //! Rounds half away from zero to a 64-bit integer.
    std::int64_t rounded(double value) {
      return std::int64_t(value >= 0.0 ? value + 0.5 : value - 0.5);
    }

    double powerOfTen(int exponent) {
      return std::pow(10.0, exponent);
    }

    /**
     * Whether every element of the first list has a partner in the second,
     * one to one: the first's elements from the last, each taking the last
     * still free element of the second that equals it.
     */
    template <typename Element, typename Same>
    bool pairUp(std::vector<const Element *> first, std::vector<const Element *> second,
                Same same) {
      while (!first.empty()) {
        const Element *element = first.back();
        first.pop_back();
        bool found = false;
        for (std::size_t j = second.size(); j-- > 0;) {
          if (same(element, second[j])) {
            second.erase(second.begin() + std::ptrdiff_t(j));
            found = true;
            break;
          }
        }
        if (!found) {
          return false;
        }
      }
      return true;
    }

    /**
     * The walk of despiking round a ring's vertices: the walk asks of the
     * vertex at its place whether it is a spike between its neighbours
     * (round the ring), drops it if so and steps back to the vertex before
     * it, which meets its new neighbour, and otherwise steps on; it ends
     * once its place reaches the end or two vertices are left. A step back
     * from the first vertex reaches the last (place -1), and dropping that
     * one leaves the walk at the new last, from which it only steps back or
     * ends.
     *
     * The vertices stay in the ring's own vector, in two runs: those
     * before the walk's place, in [m_first, m_walked), and those from it
     * on, in [m_rest, m_end). Stepping on moves the place's vertex from the
     * second run to the end of the first, stepping back the other way, and
     * a drop leaves its vertex in the gap between the runs, so nothing
     * else moves and the walk visits and drops, in order, the vertices
     * that a walk erasing each drop from the vector does.
     */
    class DespikeWalk {
      public:
        explicit DespikeWalk(Vertices &vertices) : m_vertices(vertices), m_end(vertices.size()) {}

        bool going() const {
          return (m_wrapped || m_rest < m_end) && count() > 2;
        }
        const Coordinate &current() const {
          return m_vertices[m_wrapped ? m_end - 1 : m_rest];
        }
        const Coordinate &previous() const {
          if (m_wrapped) return m_vertices[m_end - 2];
          return m_vertices[m_walked > m_first ? m_walked - 1 : m_end - 1];
        }
        const Coordinate &next() const {
          if (m_wrapped) return m_vertices[m_rest];
          return m_vertices[m_rest + 1 < m_end ? m_rest + 1 : m_first];
        }

        //! On past the current vertex, or back to the one before it once it is dropped.
        void step(bool drop) {
          if (m_wrapped) {
            m_wrapped = false;
            if (drop) {
              // Every vertex but the new last now lies before the place.
              --m_end;
              m_first = m_rest;
              m_walked = m_end - 1;
              m_rest = m_end - 1;
            }
            return;
          }
          if (!drop) {
            m_vertices[m_walked++] = m_vertices[m_rest++];
            return;
          }
          ++m_rest;
          if (m_walked > m_first) {
            m_vertices[--m_rest] = m_vertices[--m_walked];
          }
          else {
            m_wrapped = true;
          }
        }

        std::size_t count() const {
          return (m_walked - m_first) + (m_end - m_rest);
        }
        template <typename Keep>
        void forEachKept(Keep keep) const {
          for (std::size_t k = m_first; k < m_walked; ++k) keep(m_vertices[k]);
          for (std::size_t k = m_rest; k < m_end; ++k) keep(m_vertices[k]);
        }

      private:
        Vertices &m_vertices;
        std::size_t m_first = 0;
        std::size_t m_walked = 0;
        std::size_t m_rest = 0;
        std::size_t m_end;
        //! At place -1: the last vertex is the current one.
        bool m_wrapped = false;
    };

    std::vector<const LinearRing *> holesOf(const Polygon &polygon) {
      std::vector<const LinearRing *> holes;
      for (std::size_t h = 0; h < polygon.getNumInteriorRing(); ++h) {
        holes.push_back(polygon.getInteriorRingN(h));
      }
      return holes;
    }

    std::vector<const Polygon *> membersOf(const MultiPolygon &multiPolygon) {
      std::vector<const Polygon *> members;
      for (std::size_t p = 0; p < multiPolygon.getNumGeometries(); ++p) {
        members.push_back(multiPolygon.getGeometryN(p));
      }
      return members;
    }

    //! Each vertex of the ring through the conversion, in order.
    template <typename Convert>
    Vertices converted(const LinearRing &ring, Convert convert) {
      const CoordinateSequence &sequence = *ring.getCoordinatesRO();
      Vertices vertices;
      vertices.reserve(sequence.size());
      for (std::size_t i = 0; i < sequence.size(); ++i) {
        vertices.push_back(convert(sequence.getAt(i)));
      }
      return vertices;
    }

    //! The polygon with every x moved by the offset, its holes kept as holes.
    std::unique_ptr<Polygon> shifted(const Polygon &polygon, double offset) {
      const auto move = [offset](const Coordinate &c) { return planar(c.x + offset, c.y); };
      Rings holes;
      for (const LinearRing *hole : holesOf(polygon)) {
        holes.push_back(factory().createLinearRing(converted(*hole, move)));
      }
      return polygonOf(factory().createLinearRing(converted(*polygon.getExteriorRing(), move)),
                       std::move(holes));
    }

    /**
     * Whether a transform has nothing to do, its projection or ground map
     * refused first when there is none.
     */
    template <typename Map>
    bool nothingToConvert(const MultiPolygon &polygon, const Map *map, const char *missing) {
      if (!map) {
        throw programmerError(missing);
      }
      return polygon.isEmpty();
    }

    //! Every vertex of every member converted, the holes and polygons kept that pass.
    template <typename Convert, typename KeepHole, typename KeepPolygon>
    std::unique_ptr<MultiPolygon> convertedPolygons(const MultiPolygon &source, Convert convert,
                                                    KeepHole keepHole, KeepPolygon keepPolygon) {
      Polygons kept;
      for (const Polygon *member : membersOf(source)) {
        Rings holes;
        for (const LinearRing *hole : holesOf(*member)) {
          std::unique_ptr<LinearRing> ring = factory().createLinearRing(converted(*hole, convert));
          if (keepHole(*ring)) {
            holes.push_back(std::move(ring));
          }
        }
        std::unique_ptr<Polygon> polygon = polygonOf(
            factory().createLinearRing(converted(*member->getExteriorRing(), convert)),
            std::move(holes));
        if (keepPolygon(*polygon)) {
          kept.push_back(std::move(polygon));
        }
      }
      return multiPolygonOf(std::move(kept));
    }

    /**
     * A converted multipolygon that GEOS finds valid and not empty as it is,
     * else despiked; the operation's own error when despiking fails.
     */
    std::unique_ptr<MultiPolygon> validOrDespiked(std::unique_ptr<MultiPolygon> result,
                                                  const char *failure) {
      if (result->isValid() && !result->isEmpty()) {
        return result;
      }
      try {
        return PolygonTools::Despike(result.get());
      }
      catch (const IException &) {
        throw programmerError(failure);
      }
    }

    /**
     * An outline followed across the 0/360 meridian: an edge that jumps by
     * more than 180 degrees, unless it runs along a pole from one side of
     * the meridian to the other, enters or leaves the stretch beyond the
     * meridian, whose vertices are moved by 360 so that the outline stays in
     * one piece.
     */
    struct Unwrapped {
      Vertices vertices;
      bool crossed = false;
      //! The outline went beyond the meridian below 0 (else beyond 360).
      bool eastward = false;
      //! The length of the first edge across the meridian of non-zero length, measured across it.
      double spacing = 0.0;
    };

    /**
     * Whether an edge runs along a pole between the two sides of the
     * meridian, from longitude 0 to 360 or back, as the pole repair of a
     * footprint runs it round an enclosed pole. Any other edge that jumps
     * across, also one along a pole (the top edge of an image that reaches
     * the pole), crosses the meridian.
     */
    bool alongAPole(const Coordinate &from, const Coordinate &to) {
      const auto onTheMeridian = [](double longitude) {
        return longitude == 0.0 || longitude == 360.0;
      };
      return (from.y == 90.0 || from.y == -90.0) && to.y == from.y && onTheMeridian(from.x) &&
             onTheMeridian(to.x);
    }


    Unwrapped unwrapped(const CoordinateSequence &outline) {
      Unwrapped result;
      if (outline.isEmpty()) {
        return result;
      }
      Coordinate previous = outline.getAt(0);
      result.vertices.reserve(outline.size());
      result.vertices.push_back(planar(previous.x, previous.y));
      double shift = 0.0;
      bool inside = false;
      for (std::size_t i = 1; i < outline.size(); ++i) {
        const Coordinate &vertex = outline.getAt(i);
        const double jump = vertex.x - previous.x;
        if (std::fabs(jump) > 180.0 && !alongAPole(previous, vertex)) {
          if (inside) {
            shift = 0.0;
            inside = false;
          }
          else {
            result.eastward = jump > 0.0;
            shift = result.eastward ? -360.0 : 360.0;
            inside = true;
          }
          result.crossed = true;
        }
        if (result.crossed && result.spacing == 0.0) {
          const double dy = vertex.y - previous.y;
          const double dx = vertex.x + shift - previous.x;
          result.spacing = std::sqrt(dy * dy + dx * dx);
        }
        result.vertices.push_back(planar(vertex.x + shift, vertex.y));
        previous = vertex;
      }
      return result;
    }

    /**
     * A box from the seam meridian to the far one, over all latitudes, whose
     * seam edge carries a vertex at every multiple of the spacing above -90.
     * A spacing of 0 adds none, rather than adding them without end.
     */
    std::unique_ptr<Polygon> seamBox(double seam, double far, double spacing) {
      Vertices ring{planar(seam, 90.0), planar(far, 90.0), planar(far, -90.0),
                    planar(seam, -90.0)};
      if (spacing > 0.0) {
        for (int k = 1;; ++k) {
          const double latitude = k * spacing - 90.0;
          if (!(latitude < 90.0)) {
            break;
          }
          ring.push_back(planar(seam, latitude));
        }
      }
      ring.push_back(planar(seam, 90.0));
      return polygonOf(std::move(ring));
    }

    //! Cuts one geometry with the guarded overlay, its errors named after the operation.
    std::unique_ptr<Geometry> guardedOverlay(const Geometry *first, const Geometry *second,
                                             unsigned int operation, const char *name) {
      try {
        return PolygonTools::Operate(first, second, operation);
      }
      catch (const GEOSException &e) {
        throw programmerError(QString(name) + " operation failed. The reason given was [" + e.what() +
                              "]");
      }
      catch (const IException &e) {
        throw IException(e, IException::ProgrammerError, QString(name) + " operation failed",
                         TAVI_FILEINFO);
      }
      catch (...) {
        throw programmerError(QString(name) + " operation failed for an unknown reason");
      }
    }

    //! A number as printf's %.15g writes it, whatever the process's locale.
    QString gmlNumber(double value) {
      std::ostringstream text;
      text.imbue(std::locale::classic());
      text.precision(15);
      text << value;
      return QString::fromStdString(text.str());
    }
  }

  const GeometryFactory &PolygonTools::globalFactory() {
    // GEOS counts the live geometries of a factory in a plain integer and
    // deletes a factory given back to it once that count reaches zero.
    // Footprints are made on the reader's pool threads and dropped on others,
    // so the count drifts: given back at exit, the factory was kept past the
    // last geometry (or, drifting the other way, deleted under live ones).
    // It is never given back and lives as long as the process.
    static const GeometryFactory *const factory = GeometryFactory::create().release();
    return *factory;
  }

  std::unique_ptr<MultiPolygon> PolygonTools::MakeMultiPolygon(const Geometry *geometry) {
    const Geometry &source = given(geometry, "MakeMultiPolygon");
    if (source.isEmpty() || withoutArea(source)) {
      return emptyMultiPolygon();
    }
    switch (source.getGeometryTypeId()) {
      case geos::geom::GEOS_MULTIPOLYGON:
        return static_cast<const MultiPolygon &>(source).clone();
      case geos::geom::GEOS_POLYGON: {
        Polygons one;
        one.push_back(static_cast<const Polygon &>(source).clone());
        return multiPolygonOf(std::move(one));
      }
      case geos::geom::GEOS_GEOMETRYCOLLECTION: {
        Polygons polygons;
        for (std::size_t g = 0; g < source.getNumGeometries(); ++g) {
          const std::unique_ptr<MultiPolygon> member = MakeMultiPolygon(source.getGeometryN(g));
          for (const Polygon *polygon : membersOf(*member)) {
            polygons.push_back(polygon->clone());
          }
        }
        std::unique_ptr<MultiPolygon> result = multiPolygonOf(std::move(polygons));
        return withoutArea(*result) ? emptyMultiPolygon() : std::move(result);
      }
      default:
        return emptyMultiPolygon();
    }
  }

  std::unique_ptr<MultiPolygon> PolygonTools::MakeMultiPolygon(std::unique_ptr<Geometry> geometry) {
    if (isItsOwnMultiPolygon(given(geometry.get(), "MakeMultiPolygon"))) {
      return std::unique_ptr<MultiPolygon>(static_cast<MultiPolygon *>(geometry.release()));
    }
    return MakeMultiPolygon(geometry.get());
  }

  const MultiPolygon *PolygonTools::AsMultiPolygon(const Geometry *geometry,
                                                   std::unique_ptr<MultiPolygon> &holder) {
    const Geometry &source = given(geometry, "AsMultiPolygon");
    if (isItsOwnMultiPolygon(source)) {
      return static_cast<const MultiPolygon *>(&source);
    }
    holder = MakeMultiPolygon(&source);
    return holder.get();
  }

  std::unique_ptr<MultiPolygon> PolygonTools::CopyMultiPolygon(const MultiPolygon *multiPolygon) {
    Polygons polygons;
    for (const Polygon *polygon : membersOf(given(multiPolygon, "CopyMultiPolygon"))) {
      polygons.push_back(polygon->clone());
    }
    return multiPolygonOf(std::move(polygons));
  }

  std::unique_ptr<MultiPolygon> PolygonTools::CopyMultiPolygon(const MultiPolygon &multiPolygon) {
    return CopyMultiPolygon(&multiPolygon);
  }

  double PolygonTools::Thickness(const MultiPolygon *multiPolygon) {
    const MultiPolygon &source = given(multiPolygon, "Thickness");
    const geos::geom::Envelope &envelope = *source.getEnvelopeInternal();
    const double width = std::fabs(envelope.getMaxX() - envelope.getMinX());
    const double height = std::fabs(envelope.getMaxY() - envelope.getMinY());
    const double longer = std::max(width, height);
    return source.getArea() / (longer * longer);
  }

  QString PolygonTools::GetGeometryName(const Geometry *geometry) {
    switch (given(geometry, "GetGeometryName").getGeometryTypeId()) {
      case geos::geom::GEOS_POINT:
        return "Point";
      case geos::geom::GEOS_LINESTRING:
        return "Line String";
      case geos::geom::GEOS_LINEARRING:
        return "Linear Ring";
      case geos::geom::GEOS_POLYGON:
        return "Polygon";
      case geos::geom::GEOS_MULTIPOINT:
        return "Multi Point";
      case geos::geom::GEOS_MULTILINESTRING:
        return "Multi Line String";
      case geos::geom::GEOS_MULTIPOLYGON:
        return "Multi Polygon";
      case geos::geom::GEOS_GEOMETRYCOLLECTION:
        return "Geometry Collection";
      default:
        return "UNKNOWN";
    }
  }

  int PolygonTools::DecimalPlace(double value) {
    if (value == 0.0) {
      return 0;
    }
    // An infinity would never come down to 10.
    if (!std::isfinite(value)) {
      return 1;
    }
    double magnitude = std::fabs(value);
    int place = 1;
    while (magnitude < 1.0) {
      magnitude *= 10.0;
      --place;
    }
    while (magnitude > 10.0) {
      magnitude /= 10.0;
      ++place;
    }
    return place;
  }

  bool PolygonTools::TestSpiked(Coordinate first, Coordinate middle, Coordinate last) {
    const double length = first.distance(middle);
    const double back = last.distance(middle);
    if (back == 0.0) {
      return true;
    }
    // Despiking asks this of every vertex of every overlap, and making the
    // segment, the point and the triangle as geometries costs far more than
    // measuring them. For finite coordinates GEOS measures a point against
    // a two-point line with its point-to-segment distance and a triangle
    // with its ring area, which are called directly here; non-finite ones
    // (which GEOS treats as empty points or refuses as open rings) take the
    // geometries' way.
    if (std::isfinite(first.x) && std::isfinite(first.y) && std::isfinite(middle.x) &&
        std::isfinite(middle.y) && std::isfinite(last.x) && std::isfinite(last.y)) {
      const Coordinate a = planar(first.x, first.y);
      const Coordinate b = planar(middle.x, middle.y);
      const Coordinate c = planar(last.x, last.y);
      const double offLine = geos::algorithm::Distance::pointToSegment(c, a, b);
      if (offLine / back < 0.05 && offLine <= length / 100.0) {
        return true;
      }
      // The triangle's ring goes into one buffer a thread keeps: despiking
      // asks this of every vertex, and a new vector each time costs more
      // than the area.
      thread_local Vertices triangle(4);
      triangle[0] = a;
      triangle[1] = b;
      triangle[2] = c;
      triangle[3] = a;
      return geos::algorithm::Area::ofRing(triangle) < 1e-10;
    }
    return TestSpikedAsGeometries(first, middle, last);
  }

  bool PolygonTools::TestSpikedAsGeometries(Coordinate first, Coordinate middle, Coordinate last) {
    const double length = first.distance(middle);
    const double back = last.distance(middle);
    if (back == 0.0) {
      return true;
    }
    const std::unique_ptr<LineString> outward =
        factory().createLineString(Vertices{planar(first.x, first.y), planar(middle.x, middle.y)});
    const std::unique_ptr<geos::geom::Point> end(factory().createPoint(planar(last.x, last.y)));
    const double offLine = end->distance(outward.get());
    if (offLine / back < 0.05 && offLine <= length / 100.0) {
      return true;
    }
    const std::unique_ptr<Polygon> triangle =
        polygonOf(Vertices{planar(first.x, first.y), planar(middle.x, middle.y),
                           planar(last.x, last.y), planar(first.x, first.y)});
    return triangle->getArea() < 1e-10;
  }

  bool PolygonTools::IsSpiked(Coordinate first, Coordinate middle, Coordinate last) {
    return TestSpiked(first, middle, last) || TestSpiked(last, middle, first);
  }

  std::unique_ptr<LinearRing> PolygonTools::Despike(const LineString *line) {
    Vertices vertices = verticesOf(given(line, "Despike"));
    if (vertices.size() <= 3) {
      return factory().createLinearRing();
    }
    vertices.pop_back();
    DespikeWalk walk(vertices);
    while (walk.going()) {
      walk.step(IsSpiked(walk.previous(), walk.current(), walk.next()));
    }
    if (walk.count() <= 2) {
      return factory().createLinearRing();
    }
    Vertices kept;
    kept.reserve(walk.count() + 1);
    walk.forEachKept([&](const Coordinate &vertex) { kept.push_back(planar(vertex.x, vertex.y)); });
    closeRing(kept);
    return factory().createLinearRing(std::move(kept));
  }

  std::unique_ptr<MultiPolygon> PolygonTools::Despike(const MultiPolygon *multiPolygon) {
    const MultiPolygon &source = given(multiPolygon, "Despike");
    Polygons kept;
    for (const Polygon *member : membersOf(source)) {
      Rings holes;
      for (const LinearRing *hole : holesOf(*member)) {
        std::unique_ptr<LinearRing> ring = Despike(hole);
        if (!ValidityMemo::isValid(*ring)) {
          ring = FixGeometry(ring.get());
        }
        if (!ring->isEmpty()) {
          holes.push_back(std::move(ring));
        }
      }
      const LinearRing &exterior = *member->getExteriorRing();
      std::unique_ptr<LinearRing> shell = Despike(&exterior);
      if (!ValidityMemo::isValid(*shell)) {
        try {
          shell = FixGeometry(shell.get());
        }
        catch (const IException &) {
          if (!ValidityMemo::isValid(exterior)) {
            throw;
          }
          shell = exterior.clone();
        }
      }
      if (shell->isEmpty()) {
        continue;
      }
      std::unique_ptr<Polygon> polygon = polygonOf(std::move(shell), std::move(holes));
      if (!polygon->isEmpty() && ValidityMemo::isValid(*polygon)) {
        kept.push_back(std::move(polygon));
      }
      else {
        kept.push_back(member->clone());
      }
    }
    std::unique_ptr<MultiPolygon> result = multiPolygonOf(std::move(kept));
    if (!ValidityMemo::isValid(*result) || result->isEmpty()) {
      throw programmerError("Despike failed to correct the polygon");
    }
    if (std::fabs(result->getArea() / source.getArea() - 1.0) > 0.5) {
      throw programmerError("Despike failed to correct the polygon " +
                            QString::fromStdString(result->toString()));
    }
    return result;
  }

  std::unique_ptr<MultiPolygon> PolygonTools::Despike(const Geometry *geometry) {
    const std::unique_ptr<MultiPolygon> polygons = MakeMultiPolygon(&given(geometry, "Despike"));
    return Despike(polygons.get());
  }

  std::unique_ptr<LinearRing> PolygonTools::FixGeometry(const LinearRing *ring) {
    const LinearRing &source = given(ring, "FixGeometry");
    const Vertices vertices = verticesOf(source);
    if (vertices.size() <= 3) {
      return factory().createLinearRing();
    }
    // A vertex that differs from the last one kept only beyond the fifteenth
    // digit is the same vertex to every later computation, and makes GEOS
    // find the ring invalid.
    Vertices repaired{planar(vertices.front().x, vertices.front().y)};
    for (std::size_t i = 1; i + 1 < vertices.size(); ++i) {
      const Coordinate &vertex = vertices[i];
      const double dx = repaired.back().x - vertex.x;
      const double dy = repaired.back().y - vertex.y;
      if (dx == 0.0 && dy == 0.0) {
        continue;
      }
      int digits = 0;
      if (dy == 0.0) {
        digits = std::abs(DecimalPlace(vertex.x) - DecimalPlace(dx));
      }
      else if (dx == 0.0) {
        digits = std::abs(DecimalPlace(vertex.y) - DecimalPlace(dy));
      }
      else {
        digits = std::min(std::abs(DecimalPlace(vertex.x) - DecimalPlace(dx)),
                          std::abs(DecimalPlace(vertex.y) - DecimalPlace(dy)));
      }
      if (digits <= 15) {
        repaired.push_back(planar(vertex.x, vertex.y));
      }
    }
    closeRing(repaired);
    std::unique_ptr<LinearRing> built;
    if (repaired.size() > 3) {
      try {
        built = factory().createLinearRing(std::move(repaired));
      }
      catch (const GEOSException &) {
        throw programmerError("Error when attempting to fix linear ring");
      }
    }
    if (built && built->isValid()) {
      return built;
    }
    if (built && source.isValid()) {
      throw programmerError("Failed when attempting to fix linear ring");
    }
    return source.clone();
  }

  std::unique_ptr<Polygon> PolygonTools::FixGeometry(const Polygon *polygon) {
    const Polygon &source = given(polygon, "FixGeometry");
    Rings holes;
    for (const LinearRing *hole : holesOf(source)) {
      try {
        holes.push_back(FixGeometry(hole));
      }
      catch (const IException &) {
        throw programmerError("Failed when attempting to fix interior ring of multipolygon");
      }
    }
    std::unique_ptr<LinearRing> shell;
    try {
      shell = FixGeometry(source.getExteriorRing());
    }
    catch (const IException &e) {
      throw IException(e, IException::ProgrammerError,
                       "Failed when attempting to fix exterior ring of polygon", TAVI_FILEINFO);
    }
    return polygonOf(std::move(shell), std::move(holes));
  }

  std::unique_ptr<MultiPolygon> PolygonTools::FixGeometry(const MultiPolygon *multiPolygon) {
    Polygons kept;
    for (const Polygon *member : membersOf(given(multiPolygon, "FixGeometry"))) {
      std::unique_ptr<Polygon> repaired = FixGeometry(member);
      if (repaired->isValid()) {
        kept.push_back(std::move(repaired));
      }
    }
    return multiPolygonOf(std::move(kept));
  }

  std::unique_ptr<Geometry> PolygonTools::FixGeometry(const Geometry *geometry) {
    const Geometry &source = given(geometry, "FixGeometry");
    switch (source.getGeometryTypeId()) {
      case geos::geom::GEOS_MULTIPOLYGON:
        return FixGeometry(static_cast<const MultiPolygon *>(&source));
      case geos::geom::GEOS_LINEARRING:
        return FixGeometry(static_cast<const LinearRing *>(&source));
      case geos::geom::GEOS_POLYGON:
        return FixGeometry(static_cast<const Polygon *>(&source));
      case geos::geom::GEOS_GEOMETRYCOLLECTION: {
        const std::unique_ptr<MultiPolygon> polygons = MakeMultiPolygon(&source);
        return FixGeometry(polygons.get());
      }
      default:
        throw programmerError("PolygonTools::FixGeometry does not support [" +
                              GetGeometryName(&source) + "]");
    }
  }

  double PolygonTools::ReducePrecision(double value, unsigned int precision) {
    if (!std::isfinite(value)) {
      return value;
    }
    const double magnitude = powerOfTen(DecimalPlace(value));
    const double factor = powerOfTen(int(std::min(precision, 400u)));
    const double scaled = value / magnitude * factor;
    // More digits than a 64-bit integer holds are more than a double has:
    // there is nothing to round away.
    if (!(std::fabs(scaled) < 9.2e18)) {
      return value;
    }
    return double(rounded(scaled)) / factor * magnitude;
  }

  Coordinate PolygonTools::ReducePrecision(const Coordinate &coordinate, unsigned int precision) {
    return Coordinate(ReducePrecision(coordinate.x, precision),
                      ReducePrecision(coordinate.y, precision),
                      ReducePrecision(coordinate.z, precision));
  }

  std::unique_ptr<LinearRing> PolygonTools::ReducePrecision(const LinearRing *ring,
                                                            unsigned int precision) {
    const LinearRing &source = given(ring, "ReducePrecision");
    if (source.isEmpty()) {
      return source.clone();
    }
    const Vertices vertices = verticesOf(source);
    Vertices rounded;
    rounded.reserve(vertices.size());
    for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
      rounded.push_back(planar(ReducePrecision(vertices[i].x, precision),
                               ReducePrecision(vertices[i].y, precision)));
    }
    closeRing(rounded);
    std::unique_ptr<LinearRing> built;
    try {
      built = factory().createLinearRing(std::move(rounded));
    }
    catch (const GEOSException &) {
      throw programmerError("Error when attempting to reduce precision of linear ring");
    }
    std::unique_ptr<LinearRing> result;
    try {
      result = Despike(built.get());
    }
    catch (const IException &) {
      result = std::move(built);
    }
    if (!result->isValid()) {
      throw programmerError("Failed when attempting to reduce precision of linear ring");
    }
    return result;
  }

  std::unique_ptr<Polygon> PolygonTools::ReducePrecision(const Polygon *polygon,
                                                         unsigned int precision) {
    const Polygon &source = given(polygon, "ReducePrecision");
    Rings holes;
    for (const LinearRing *hole : holesOf(source)) {
      std::unique_ptr<LinearRing> ring;
      try {
        ring = ReducePrecision(hole, precision);
      }
      catch (const IException &e) {
        throw IException(e, IException::ProgrammerError,
                         "Failed when attempting to fix interior ring of multipolygon", TAVI_FILEINFO);
      }
      if (!ring->isEmpty()) {
        holes.push_back(std::move(ring));
      }
    }
    std::unique_ptr<LinearRing> shell;
    try {
      shell = ReducePrecision(source.getExteriorRing(), precision);
    }
    catch (const IException &e) {
      throw IException(e, IException::ProgrammerError,
                       "Failed when attempting to fix exterior ring of polygon", TAVI_FILEINFO);
    }
    return polygonOf(std::move(shell), std::move(holes));
  }

  std::unique_ptr<MultiPolygon> PolygonTools::ReducePrecision(const MultiPolygon *multiPolygon,
                                                              unsigned int precision) {
    Polygons kept;
    for (const Polygon *member : membersOf(given(multiPolygon, "ReducePrecision"))) {
      std::unique_ptr<Polygon> rounded = ReducePrecision(member, precision);
      if (!rounded->isEmpty()) {
        kept.push_back(std::move(rounded));
      }
    }
    return multiPolygonOf(std::move(kept));
  }

  std::unique_ptr<Geometry> PolygonTools::ReducePrecision(const Geometry *geometry,
                                                          unsigned int precision) {
    const Geometry &source = given(geometry, "ReducePrecision");
    switch (source.getGeometryTypeId()) {
      case geos::geom::GEOS_MULTIPOLYGON:
        return ReducePrecision(static_cast<const MultiPolygon *>(&source), precision);
      case geos::geom::GEOS_LINEARRING:
        return ReducePrecision(static_cast<const LinearRing *>(&source), precision);
      case geos::geom::GEOS_POLYGON:
        return ReducePrecision(static_cast<const Polygon *>(&source), precision);
      case geos::geom::GEOS_GEOMETRYCOLLECTION: {
        const std::unique_ptr<MultiPolygon> polygons = MakeMultiPolygon(&source);
        return ReducePrecision(polygons.get(), precision);
      }
      default:
        throw programmerError("PolygonTools::ReducePrecision does not support [" +
                              GetGeometryName(&source) + "]");
    }
  }

  bool PolygonTools::Equal(double first, double second) {
    // NaN and the infinities have no digits to compare.
    if (!std::isfinite(first) || !std::isfinite(second)) {
      return first == second;
    }
    // The same value has the same digits (the overlap search compares
    // polygons whose vertices mostly agree bit for bit).
    if (first == second) {
      return true;
    }
    const int place = DecimalPlace(first);
    if (place != DecimalPlace(second)) {
      return false;
    }
    const double scale = powerOfTen(place);
    return rounded(first / scale * 1e15) == rounded(second / scale * 1e15);
  }

  bool PolygonTools::Equal(const Coordinate &first, const Coordinate &second) {
    return Equal(first.x, second.x) && Equal(first.y, second.y);
  }

  bool PolygonTools::Equal(const LineString *first, const LineString *second) {
    const CoordinateSequence &a = *given(first, "Equal").getCoordinatesRO();
    const CoordinateSequence &b = *given(second, "Equal").getCoordinatesRO();
    const std::size_t count = a.size();
    if (count != b.size()) {
      return false;
    }
    if (count < 2) {
      return count == 0 || Equal(a.getAt(0), b.getAt(0));
    }
    // Both are closed: the last vertex repeats the first and is not compared.
    const std::size_t cycle = count - 1;
    std::size_t start = 0;
    while (start < cycle && !Equal(b.getAt(start), a.getAt(0))) {
      ++start;
    }
    if (start == cycle) {
      return false;
    }
    for (std::size_t j = 0; j < cycle; ++j) {
      if (!Equal(a.getAt(j), b.getAt((start + j) % cycle))) {
        return false;
      }
    }
    return true;
  }

  bool PolygonTools::Equal(const Polygon *first, const Polygon *second) {
    const Polygon &a = given(first, "Equal");
    const Polygon &b = given(second, "Equal");
    if (a.getNumInteriorRing() != b.getNumInteriorRing() ||
        !Equal(a.getExteriorRing(), b.getExteriorRing())) {
      return false;
    }
    return pairUp(holesOf(a), holesOf(b), [](const LinearRing *x, const LinearRing *y) {
      return Equal(static_cast<const LineString *>(x), static_cast<const LineString *>(y));
    });
  }

  bool PolygonTools::Equal(const MultiPolygon *first, const MultiPolygon *second) {
    const MultiPolygon &a = given(first, "Equal");
    const MultiPolygon &b = given(second, "Equal");
    if (a.getNumGeometries() != b.getNumGeometries()) {
      return false;
    }
    return pairUp(membersOf(a), membersOf(b),
                  [](const Polygon *x, const Polygon *y) { return Equal(x, y); });
  }

  std::unique_ptr<MultiPolygon> PolygonTools::FixSeam(const Polygon *first, const Polygon *second) {
    const Polygon &polygonA = given(first, "FixSeam");
    const Polygon &polygonB = given(second, "FixSeam");
    Vertices a = verticesOf(polygonA);
    Vertices b = verticesOf(polygonB);
    // Vertices are matched as thirteen digits tell them: the two sides of a
    // seam were computed apart and differ in their last digits.
    const auto key = [](const Coordinate &c) {
      return std::make_pair(ReducePrecision(c.x, 13), ReducePrecision(c.y, 13));
    };
    const bool simple = polygonA.getNumInteriorRing() == 0 && polygonB.getNumInteriorRing() == 0;
    // The merge walks the seam forward in the first and backward in the
    // second, as it runs in two rings wound the same way.
    if (simple && a.size() > 3 && b.size() > 3 &&
        (geos::algorithm::Area::ofRingSigned(a) > 0) != (geos::algorithm::Area::ofRingSigned(b) > 0)) {
      std::reverse(b.begin(), b.end());
    }
    std::vector<std::pair<double, double>> bKeys;
    bKeys.reserve(b.size());
    for (const Coordinate &vertex : b) {
      bKeys.push_back(key(vertex));
    }
    const auto partner = [&](const Coordinate &vertex) -> std::ptrdiff_t {
      const auto found = std::find(bKeys.begin(), bKeys.end(), key(vertex));
      return found == bKeys.end() ? -1 : found - bKeys.begin();
    };
    // A seam that runs through the first ring's start is walked from the
    // first vertex off it, so that where GEOS starts a ring does not decide
    // whether the two merge.
    if (simple && a.size() > 3 && partner(a.front()) >= 0) {
      for (std::size_t k = 1; k + 1 < a.size(); ++k) {
        if (partner(a[k]) < 0) {
          Vertices rotated(a.begin() + std::ptrdiff_t(k), a.end() - 1);
          rotated.insert(rotated.end(), a.begin(), a.begin() + std::ptrdiff_t(k));
          closeRing(rotated);
          a = std::move(rotated);
          break;
        }
      }
    }
    std::ptrdiff_t aStart = -1;
    std::ptrdiff_t bStart = -1;
    std::ptrdiff_t bEnd = -1;
    std::ptrdiff_t aEnd = -1;
    for (std::size_t i = 0; i < a.size() && aEnd < 0; ++i) {
      const std::ptrdiff_t match = partner(a[i]);
      if (aStart < 0) {
        if (match >= 0) {
          aStart = std::ptrdiff_t(i);
          bStart = match;
        }
      }
      else if (match >= 0) {
        bEnd = match;
      }
      else {
        aEnd = std::ptrdiff_t(i);
      }
    }
    // No shared vertex, a seam to the end of the first polygon, or a single
    // shared vertex (a touch at a point, which no ring can merge): nothing to merge.
    if (aStart < 0 || aEnd < 0 || bEnd < 0) {
      return nullptr;
    }
    Vertices ring;
    for (std::ptrdiff_t i = 0; i < aStart; ++i) {
      ring.push_back(planar(a[std::size_t(i)].x, a[std::size_t(i)].y));
    }
    // The second ring is walked from the seam's start round to its end, the
    // end included: it is the corner where the first ring's boundary goes on.
    const std::ptrdiff_t bCount = std::ptrdiff_t(b.size());
    for (std::ptrdiff_t j = bStart;; j = (j + 1) % bCount) {
      ring.push_back(planar(b[std::size_t(j)].x, b[std::size_t(j)].y));
      if (j == bEnd) {
        break;
      }
    }
    for (std::size_t i = std::size_t(aEnd); i + 1 < a.size(); ++i) {
      ring.push_back(planar(a[i].x, a[i].y));
    }
    if (ring.size() < 3) {
      return nullptr;
    }
    closeRing(ring);
    const std::unique_ptr<Polygon> merged = polygonOf(std::move(ring));
    return MakeMultiPolygon(merged.get());
  }

  std::unique_ptr<MultiPolygon> PolygonTools::FixSeam(const MultiPolygon *multiPolygon) {
    Polygons list;
    for (const Polygon *member : membersOf(given(multiPolygon, "FixSeam"))) {
      list.push_back(member->clone());
    }
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
      for (std::size_t j = i + 1; j < list.size();) {
        const std::unique_ptr<MultiPolygon> merged = FixSeam(list[i].get(), list[j].get());
        // A merge that leaves no area is no merge.
        if (merged && !merged->isEmpty()) {
          list[i] = merged->getGeometryN(0)->clone();
          list.erase(list.begin() + std::ptrdiff_t(j));
          j = i + 1;
        }
        else {
          ++j;
        }
      }
    }
    return multiPolygonOf(std::move(list));
  }

  std::unique_ptr<Geometry> PolygonTools::Operate(const Geometry *first, const Geometry *second,
                                                  unsigned int operation) {
    // The message is made only when it is raised: the overlap search runs
    // many thousands of overlays that succeed.
    const auto failed = [operation] {
      return "Operation [" + QString::number(operation) + "] failed";
    };
    // GEOS answers a code it does not know with an empty result, as if the
    // operation had found nothing.
    if (operation < 1 || operation > 4) {
      throw programmerError(failed());
    }
    std::unique_ptr<Geometry> ownA;
    std::unique_ptr<Geometry> ownB;
    const Geometry *a = asMultiPolygon(given(first, "Operate"), ownA);
    const Geometry *b = asMultiPolygon(given(second, "Operate"), ownB);
    // Edges that the two share up to the last digits become one edge. The
    // snap is left out where it could move no vertex: the overlay then sees
    // the same first polygon without its cost.
    thread_local LastSnap lastSnap;
    a = lastSnap.firstFor(*a, *b, 1e-10);
    std::unique_ptr<Geometry> result;
    for (unsigned int precision = 15;; --precision) {
      try {
        result = geos::geom::HeuristicOverlay(a, b, int(operation));
        break;
      }
      catch (const GEOSException &) {
        if (precision == 13) {
          throw;
        }
      }
      catch (...) {
        if (precision == 13) {
          throw programmerError("An unknown geos error occurred");
        }
      }
      ownA = ReducePrecision(a, precision - 1);
      ownB = ReducePrecision(b, precision - 1);
      a = ownA.get();
      b = ownB.get();
    }
    ownA.reset();
    ownB.reset();
    if (!result) {
      throw programmerError(failed());
    }
    if (!ValidityMemo::isValid(*result)) {
      std::unique_ptr<Geometry> repaired;
      try {
        repaired = FixGeometry(result.get());
      }
      catch (const IException &) {
        throw programmerError(failed());
      }
      if (std::fabs(repaired->getArea() / result->getArea() - 1.0) > 0.5) {
        throw programmerError(failed());
      }
      result = std::move(repaired);
    }
    return result;
  }

  std::unique_ptr<Geometry> PolygonTools::Intersect(const Geometry *first, const Geometry *second) {
    return guardedOverlay(first, second, 1, "Intersect");
  }

  std::unique_ptr<Geometry> PolygonTools::Difference(const Geometry *first, const Geometry *second) {
    return guardedOverlay(first, second, 3, "Difference");
  }

  std::unique_ptr<MultiPolygon> PolygonTools::CutOutlineOn360(const CoordinateSequence &outline,
                                                              const QString &failureStart,
                                                              double minimumSpacing) {
    try {
      Unwrapped path = unwrapped(outline);
      if (path.spacing > 0.0 && path.spacing < minimumSpacing) {
        path.spacing = minimumSpacing;
      }
      if (!path.crossed) {
        const std::unique_ptr<Polygon> whole = polygonOf(path.vertices);
        return MakeMultiPolygon(whole.get());
      }
      // The unwrapped outline reaches below 0 or beyond 360 from the seam;
      // one box takes what lies beyond the seam, the other what lies within.
      const double seam = path.eastward ? 0.0 : 360.0;
      const double back = path.eastward ? 360.0 : -360.0;
      const std::unique_ptr<Polygon> beyondBox = seamBox(seam, seam - back, path.spacing);
      const std::unique_ptr<Polygon> withinBox = seamBox(seam, seam + back, path.spacing);
      const std::unique_ptr<Polygon> whole = polygonOf(path.vertices);
      const std::unique_ptr<MultiPolygon> beyond =
          MakeMultiPolygon(Intersect(whole.get(), beyondBox.get()).get());
      const std::unique_ptr<MultiPolygon> within =
          MakeMultiPolygon(Intersect(whole.get(), withinBox.get()).get());
      Polygons pieces;
      for (const Polygon *piece : membersOf(*beyond)) {
        pieces.push_back(shifted(*piece, back));
      }
      for (const Polygon *piece : membersOf(*within)) {
        pieces.push_back(piece->clone());
      }
      return multiPolygonOf(std::move(pieces));
    }
    catch (const geos::util::IllegalArgumentException &e) {
      throw IException(IException::UnclassifiedError,
                       failureStart + "geos illegal argument [" + e.what() + "]", TAVI_FILEINFO);
    }
    catch (const GEOSException &e) {
      throw IException(IException::UnclassifiedError,
                       failureStart + "geos exception [" + e.what() + "]", TAVI_FILEINFO);
    }
    catch (const IException &e) {
      throw IException(e, IException::UnclassifiedError,
                       failureStart + "tavi operation exception [" + e.what() + "]", TAVI_FILEINFO);
    }
    catch (...) {
      throw IException(IException::UnclassifiedError, failureStart + "unknown exception",
                       TAVI_FILEINFO);
    }
  }

  std::unique_ptr<MultiPolygon> PolygonTools::SplitPolygonOn360(const Polygon *polygon) {
    const Polygon &source = given(polygon, "SplitPolygonOn360");
    const QString failureStart =
        "Unable to split polygon on longitude boundry (SplitPolygonOn360) due to ";
    if (source.isEmpty()) {
      return emptyMultiPolygon();
    }
    const CoordinateSequence &exterior = *source.getExteriorRing()->getCoordinatesRO();
    if (source.getNumInteriorRing() == 0) {
      return CutOutlineOn360(exterior, failureStart, SeamSpacing);
    }
    if (!unwrapped(exterior).crossed) {
      return MakeMultiPolygon(&source);
    }
    std::unique_ptr<MultiPolygon> pieces = CutOutlineOn360(exterior, failureStart, SeamSpacing);
    // A hole is cut out of the pieces after being cut at the seam itself,
    // whichever side of the seam it lies on.
    for (const LinearRing *hole : holesOf(source)) {
      const std::unique_ptr<MultiPolygon> holePieces =
          CutOutlineOn360(*hole->getCoordinatesRO(), failureStart, SeamSpacing);
      try {
        pieces = MakeMultiPolygon(Difference(pieces.get(), holePieces.get()).get());
      }
      catch (const IException &e) {
        throw IException(e, IException::UnclassifiedError,
                         failureStart + "tavi operation exception [" + e.what() + "]",
                         TAVI_FILEINFO);
      }
    }
    return pieces;
  }

  std::unique_ptr<MultiPolygon> PolygonTools::To180(const MultiPolygon *multiPolygon) {
    const MultiPolygon &source = given(multiPolygon, "To180");
    try {
      const std::unique_ptr<Polygon> westBox = polygonOf(Vertices{
          planar(0, -90), planar(0, 90), planar(180, 90), planar(180, -90), planar(0, -90)});
      const std::unique_ptr<Polygon> eastBox = polygonOf(Vertices{
          planar(180, -90), planar(180, 90), planar(360, 90), planar(360, -90), planar(180, -90)});
      std::unique_ptr<Geometry> west = Intersect(westBox.get(), &source);
      const std::unique_ptr<MultiPolygon> east =
          MakeMultiPolygon(Intersect(eastBox.get(), &source).get());
      // Each eastern polygon is moved on its own, holes and all.
      Polygons moved;
      for (const Polygon *piece : membersOf(*east)) {
        moved.push_back(shifted(*piece, -360.0));
      }
      std::vector<std::unique_ptr<Geometry>> parts;
      parts.push_back(std::move(west));
      parts.push_back(multiPolygonOf(std::move(moved)));
      const std::unique_ptr<geos::geom::GeometryCollection> both =
          factory().createGeometryCollection(std::move(parts));
      const std::unique_ptr<MultiPolygon> joined = MakeMultiPolygon(both.get());
      return FixSeam(joined.get());
    }
    catch (const GEOSException &e) {
      throw programmerError(QString("Conversion to 180 failed. The reason given was [") + e.what() +
                            "]");
    }
    catch (...) {
      throw programmerError("Conversion to 180 failed. Could not determine the reason");
    }
  }

  std::unique_ptr<MultiPolygon> PolygonTools::LatLonToXY(const MultiPolygon &lonLatPolygon,
                                                         TProjection *projection) {
    if (nothingToConvert(lonLatPolygon, projection,
                         "Unable to convert Lon/Lat polygon to X/Y. No projection has was supplied")) {
      return emptyMultiPolygon();
    }
    // The success of SetGround is not looked at: a vertex the projection
    // refuses takes whatever point the projection still holds.
    const auto toXY = [projection](const Coordinate &c) {
      projection->SetGround(c.y, c.x);
      return planar(projection->XCoord(), projection->YCoord());
    };
    const auto keepHole = [](const LinearRing &ring) { return ring.isValid() && !ring.isEmpty(); };
    const auto keepPolygon = [](const Polygon &polygon) {
      return polygon.isValid() && !polygon.isEmpty() && polygon.getArea() > 1e-14;
    };
    return validOrDespiked(convertedPolygons(lonLatPolygon, toXY, keepHole, keepPolygon),
                           "Unable to convert polygon from Lat/Lon to X/Y");
  }

  std::unique_ptr<MultiPolygon> PolygonTools::XYToLatLon(const MultiPolygon &xyPolygon,
                                                         TProjection *projection) {
    if (nothingToConvert(xyPolygon, projection,
                         "Unable to convert X/Y polygon to Lon/Lat. No projection was supplied")) {
      return emptyMultiPolygon();
    }
    const auto toLonLat = [projection](const Coordinate &c) {
      projection->SetWorld(c.x, c.y);
      return planar(projection->Longitude(), projection->Latitude());
    };
    const auto keepAll = [](const Geometry &) { return true; };
    return validOrDespiked(convertedPolygons(xyPolygon, toLonLat, keepAll, keepAll),
                           "Unable to convert polygon from X/Y to Lat/Lon");
  }

  std::unique_ptr<MultiPolygon> PolygonTools::LatLonToSampleLine(const MultiPolygon &lonLatPolygon,
                                                                 UniversalGroundMap *groundMap) {
    if (nothingToConvert(lonLatPolygon, groundMap,
                         "Unable to convert Lon/Lat polygon to Sample/Line. "
                         "No UniversalGroundMap was supplied")) {
      return emptyMultiPolygon();
    }
    // Interior rings take every vertex, mapped or not: one that misses
    // keeps the sample and line the ground map last had.
    const auto toSampleLine = [groundMap](const Coordinate &c) {
      groundMap->SetUniversalGround(c.y, c.x);
      return planar(groundMap->Sample(), groundMap->Line());
    };
    Polygons polygons;
    for (const Polygon *member : membersOf(lonLatPolygon)) {
      std::vector<Vertices> holeVertices;
      for (const LinearRing *hole : holesOf(*member)) {
        holeVertices.push_back(converted(*hole, toSampleLine));
      }
      // The exterior ring keeps only the vertices that fall on the image.
      Vertices shell;
      const CoordinateSequence &exterior = *member->getExteriorRing()->getCoordinatesRO();
      for (std::size_t i = 0; i < exterior.size(); ++i) {
        const Coordinate &c = exterior.getAt(i);
        if (groundMap->SetUniversalGround(c.y, c.x)) {
          shell.push_back(planar(groundMap->Sample(), groundMap->Line()));
        }
      }
      if (!shell.empty() &&
          (shell.front().x != shell.back().x || shell.front().y != shell.back().y)) {
        closeRing(shell);
      }
      // An interior ring that a missed vertex left open is refused the
      // same way as the exterior ring, not with GEOS's own exception.
      try {
        Rings holes;
        for (Vertices &hole : holeVertices) {
          holes.push_back(factory().createLinearRing(std::move(hole)));
        }
        polygons.push_back(
            polygonOf(factory().createLinearRing(std::move(shell)), std::move(holes)));
      }
      catch (const std::exception &e) {
        throw IException(IException::UnclassifiedError,
                         QObject::tr("Unable to convert polygon from Lat/Lon to Sample/Line. "
                                     "The error given was [%1].")
                             .arg(QString::fromUtf8(e.what())),
                         TAVI_FILEINFO);
      }
    }
    return validOrDespiked(multiPolygonOf(std::move(polygons)),
                           "Unable to convert polygon from Lat/Lon to Sample/Line");
  }

  QString PolygonTools::ToGML(const MultiPolygon *multiPolygon, const QString &id,
                              const QString &schemaFile) {
    const MultiPolygon &source = given(multiPolygon, "ToGML");
    // An empty geometry has no extent: its box would be written as NaN.
    if (source.isEmpty()) {
      throw programmerError("Cannot write an empty polygon as GML");
    }
    const geos::geom::Envelope &envelope = *source.getEnvelopeInternal();
    QString coordinates;
    for (const Polygon *member : membersOf(source)) {
      for (const Coordinate &vertex : verticesOf(*member)) {
        coordinates += gmlNumber(vertex.x) + "," + gmlNumber(vertex.y) + " ";
      }
    }
    // Escaped so that no id or file name can end the element or the
    // attribute they are written in.
    return QStringList{
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?>",
        "<ogr:FeatureCollection",
        "    xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"",
        "    xsi:schemaLocation=\"http://ogr.maptools.org/ " + schemaFile.toHtmlEscaped() + "\"",
        "    xmlns:ogr=\"http://ogr.maptools.org/\"",
        "    xmlns:gml=\"http://www.opengis.net/gml\">",
        "  <gml:boundedBy>",
        "    <gml:Box>",
        "      <gml:coord><gml:X>" + gmlNumber(envelope.getMinX()) + "</gml:X><gml:Y>" +
            gmlNumber(envelope.getMinY()) + "</gml:Y></gml:coord>",
        "      <gml:coord><gml:X>" + gmlNumber(envelope.getMaxX()) + "</gml:X><gml:Y>" +
            gmlNumber(envelope.getMaxY()) + "</gml:Y></gml:coord>",
        "    </gml:Box>",
        "  </gml:boundedBy>",
        "",
        "  <gml:featureMember>",
        "   <ogr:multi_polygon fid=\"0\">",
        "      <ogr:ID>" + id.toHtmlEscaped() + "</ogr:ID>",
        "      <ogr:geometryProperty><gml:MultiPolygon><gml:polygonMember>"
        "<gml:Polygon><gml:outerBoundaryIs><gml:LinearRing><gml:coordinates>" +
            coordinates +
            "</gml:coordinates></gml:LinearRing></gml:outerBoundaryIs>"
            "</gml:Polygon></gml:polygonMember></gml:MultiPolygon>"
            "</ogr:geometryProperty>",
        "    </ogr:multi_polygon>",
        "  </gml:featureMember>",
        "</ogr:FeatureCollection>"}
        .join('\n');
  }

  QString PolygonTools::GMLSchema() {
    return QStringList{
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
        "<xs:schema targetNamespace=\"http://ogr.maptools.org/\" "
        "xmlns:ogr=\"http://ogr.maptools.org/\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:gml=\"http://www.opengis.net/gml\" elementFormDefault=\"qualified\" "
        "version=\"1.0\">",
        "  <xs:import namespace=\"http://www.opengis.net/gml\" "
        "schemaLocation=\"http://schemas.opengis.net/gml/2.1.2/feature.xsd\"/>",
        "  <xs:element name=\"FeatureCollection\" type=\"ogr:FeatureCollectionType\" "
        "substitutionGroup=\"gml:_FeatureCollection\"/>",
        "  <xs:complexType name=\"FeatureCollectionType\">",
        "    <xs:complexContent>",
        "      <xs:extension base=\"gml:AbstractFeatureCollectionType\">",
        "        <xs:attribute name=\"lockId\" type=\"xs:string\" use=\"optional\"/>",
        "        <xs:attribute name=\"scope\" type=\"xs:string\" use=\"optional\"/>",
        "      </xs:extension>",
        "    </xs:complexContent>",
        "  </xs:complexType>",
        "  <xs:element name=\"multi_polygon\" type=\"ogr:multi_polygon_Type\" "
        "substitutionGroup=\"gml:_Feature\"/>",
        "  <xs:complexType name=\"multi_polygon_Type\">",
        "    <xs:complexContent>",
        "      <xs:extension base=\"gml:AbstractFeatureType\">",
        "        <xs:sequence>",
        "          <xs:element name=\"geometryProperty\" type=\"gml:MultiPolygonPropertyType\" "
        "nillable=\"true\" minOccurs=\"0\" maxOccurs=\"1\"/>",
        "          <xs:element name=\"fid\" nillable=\"true\" minOccurs=\"0\" maxOccurs=\"1\">",
        "            <xs:simpleType>",
        "              <xs:restriction base=\"xs:string\">",
        "              </xs:restriction>",
        "            </xs:simpleType>",
        "          </xs:element>",
        "          <xs:element name=\"ID\" nillable=\"true\" minOccurs=\"0\" maxOccurs=\"1\">",
        "            <xs:simpleType>",
        "              <xs:restriction base=\"xs:integer\">",
        "                <xs:totalDigits value=\"16\"/>",
        "              </xs:restriction>",
        "            </xs:simpleType>",
        "          </xs:element>",
        "        </xs:sequence>",
        "      </xs:extension>",
        "    </xs:complexContent>",
        "  </xs:complexType>",
        "</xs:schema>"}
        .join('\n');
  }
}
