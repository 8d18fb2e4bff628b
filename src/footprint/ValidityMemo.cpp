#include "ValidityMemo.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include <geos/geom/CoordinateSequence.h>
#include <geos/geom/Geometry.h>
#include <geos/geom/LineString.h>
#include <geos/geom/LinearRing.h>
#include <geos/geom/Polygon.h>
#include <geos/geom/PrecisionModel.h>

using geos::geom::Geometry;

namespace Tavi {
  namespace {
    //! Geometries of more coordinates than this are not remembered.
    constexpr std::size_t LargestRemembered = 1 << 18;
    constexpr std::size_t Remembered = 16;
    //! A valid geometry's polygons and rings are remembered too when it has no more than this.
    constexpr std::size_t PartsRemembered = 6;

    void appendRing(const geos::geom::CoordinateSequence &ring, std::vector<double> &shape) {
      shape.push_back(double(ring.size()));
      for (std::size_t i = 0; i < ring.size(); ++i) {
        const geos::geom::Coordinate &vertex = ring.getAt(i);
        shape.push_back(vertex.x);
        shape.push_back(vertex.y);
      }
    }

    void appendPolygon(const geos::geom::Polygon &polygon, std::vector<double> &shape) {
      if (polygon.isEmpty()) {
        shape.push_back(-1.0);
        return;
      }
      shape.push_back(double(polygon.getNumInteriorRing()));
      appendRing(*polygon.getExteriorRing()->getCoordinatesRO(), shape);
      for (std::size_t h = 0; h < polygon.getNumInteriorRing(); ++h) {
        appendRing(*polygon.getInteriorRingN(h)->getCoordinatesRO(), shape);
      }
    }

    //! The kind, structure and coordinates; false for a geometry that is not remembered.
    bool shapeOf(const Geometry &geometry, std::vector<double> &shape) {
      shape.clear();
      if (geometry.getNumPoints() > LargestRemembered) {
        return false;
      }
      shape.push_back(geometry.getPrecisionModel()->getScale());
      switch (geometry.getGeometryTypeId()) {
        case geos::geom::GEOS_LINESTRING:
        case geos::geom::GEOS_LINEARRING:
          shape.push_back(double(geometry.getGeometryTypeId()));
          appendRing(*static_cast<const geos::geom::LineString &>(geometry).getCoordinatesRO(), shape);
          return true;
        case geos::geom::GEOS_POLYGON:
          shape.push_back(double(geos::geom::GEOS_POLYGON));
          appendPolygon(static_cast<const geos::geom::Polygon &>(geometry), shape);
          return true;
        case geos::geom::GEOS_MULTIPOLYGON:
          if (geometry.getNumGeometries() == 1) {
            shape.push_back(double(geos::geom::GEOS_POLYGON));
          }
          else {
            shape.push_back(double(geos::geom::GEOS_MULTIPOLYGON));
            shape.push_back(double(geometry.getNumGeometries()));
          }
          for (std::size_t g = 0; g < geometry.getNumGeometries(); ++g) {
            appendPolygon(static_cast<const geos::geom::Polygon &>(*geometry.getGeometryN(g)), shape);
          }
          return true;
        default:
          return false;
      }
    }

    std::uint64_t hashOf(const std::vector<double> &shape) {
      std::uint64_t hash = 1469598103934665603ull;
      for (double value : shape) {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        hash = (hash ^ bits) * 1099511628211ull;
        hash ^= hash >> 29;
      }
      return hash;
    }

    struct Answer {
      std::uint64_t hash = 0;
      std::vector<double> shape;
      bool valid = false;
    };

    struct Answers {
      std::array<Answer, Remembered> answers;
      std::size_t next = 0;
      std::vector<double> shape;
    };
  }

  namespace {
    void remember(Answers &memory, std::uint64_t hash, std::vector<double> &shape, bool valid) {
      Answer &kept = memory.answers[memory.next];
      memory.next = (memory.next + 1) % Remembered;
      kept.hash = hash;
      kept.shape.swap(shape);
      kept.valid = valid;
    }

    /**
     * The parts of a valid polygon are valid: a multipolygon is valid only
     * when each of its polygons is, and a polygon only when each of its
     * rings is closed, has enough distinct vertices and neither crosses nor
     * touches itself, which is all a ring's validity asks. Despiking asks
     * it of every ring and polygon of what an overlay has just made, so the
     * parts of a valid geometry of a few parts are remembered with it
     * (before it, which stays the longer).
     */
    void rememberPartsOf(const Geometry &geometry, Answers &memory) {
      std::vector<const Geometry *> parts;
      const geos::geom::GeometryTypeId type = geometry.getGeometryTypeId();
      if (type != geos::geom::GEOS_POLYGON && type != geos::geom::GEOS_MULTIPOLYGON) {
        return;
      }
      for (std::size_t g = 0; g < geometry.getNumGeometries(); ++g) {
        const auto &polygon = static_cast<const geos::geom::Polygon &>(*geometry.getGeometryN(g));
        if (polygon.isEmpty()) continue;
        if (geometry.getNumGeometries() > 1) {
          parts.push_back(&polygon);
        }
        parts.push_back(polygon.getExteriorRing());
        for (std::size_t h = 0; h < polygon.getNumInteriorRing(); ++h) {
          parts.push_back(polygon.getInteriorRingN(h));
        }
      }
      if (parts.size() > PartsRemembered) {
        return;
      }
      std::vector<double> shape;
      for (const Geometry *part : parts) {
        shapeOf(*part, shape);
        remember(memory, hashOf(shape), shape, true);
      }
    }
  }

  bool ValidityMemo::isValid(const Geometry &geometry) {
    thread_local Answers memory;
    if (!shapeOf(geometry, memory.shape)) {
      return geometry.isValid();
    }
    const std::uint64_t hash = hashOf(memory.shape);
    for (const Answer &answer : memory.answers) {
      if (answer.hash == hash && answer.shape.size() == memory.shape.size() &&
          std::memcmp(answer.shape.data(), memory.shape.data(),
                      memory.shape.size() * sizeof(double)) == 0) {
        return answer.valid;
      }
    }
    const bool valid = geometry.isValid();
    if (valid) {
      rememberPartsOf(geometry, memory);
    }
    remember(memory, hash, memory.shape, valid);
    return valid;
  }
}
