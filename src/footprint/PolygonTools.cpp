#include "PolygonTools.h"

#include <cfloat>
#include <utility>
#include <vector>

#include <geos/geom/Geometry.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/geom/Polygon.h>

using geos::geom::Geometry;
using geos::geom::MultiPolygon;
using geos::geom::Polygon;

namespace Tavi {
  namespace {
    // A NaN area is not "without area": it goes on to the type test.
    bool withoutArea(const Geometry &geometry) {
      return geometry.getArea() - DBL_EPSILON <= DBL_EPSILON;
    }

    std::unique_ptr<MultiPolygon> emptyMultiPolygon() {
      return PolygonTools::globalFactory().createMultiPolygon();
    }

    std::unique_ptr<MultiPolygon> collectionPolygons(const Geometry &collection) {
      std::vector<std::unique_ptr<Polygon>> polygons;
      for (std::size_t g = 0; g < collection.getNumGeometries(); ++g) {
        const std::unique_ptr<MultiPolygon> member =
            PolygonTools::MakeMultiPolygon(collection.getGeometryN(g));
        for (std::size_t p = 0; p < member->getNumGeometries(); ++p) {
          polygons.push_back(member->getGeometryN(p)->clone());
        }
      }
      std::unique_ptr<MultiPolygon> result =
          PolygonTools::globalFactory().createMultiPolygon(std::move(polygons));
      return withoutArea(*result) ? emptyMultiPolygon() : std::move(result);
    }
  }

  const geos::geom::GeometryFactory &PolygonTools::globalFactory() {
    static const geos::geom::GeometryFactory::Ptr factory = geos::geom::GeometryFactory::create();
    return *factory;
  }

  std::unique_ptr<MultiPolygon> PolygonTools::MakeMultiPolygon(const Geometry *geometry) {
    if (geometry->isEmpty() || withoutArea(*geometry)) {
      return emptyMultiPolygon();
    }
    switch (geometry->getGeometryTypeId()) {
      case geos::geom::GEOS_MULTIPOLYGON:
        return static_cast<const MultiPolygon *>(geometry)->clone();
      case geos::geom::GEOS_POLYGON: {
        std::vector<std::unique_ptr<Polygon>> one;
        one.push_back(static_cast<const Polygon *>(geometry)->clone());
        return globalFactory().createMultiPolygon(std::move(one));
      }
      case geos::geom::GEOS_GEOMETRYCOLLECTION:
        return collectionPolygons(*geometry);
      default:
        return emptyMultiPolygon();
    }
  }
}
