#ifndef Geometries_h
#define Geometries_h

#include <memory>
#include <stdexcept>
#include <string>

#include <geos/geom/Geometry.h>
#include <geos/io/WKTReader.h>

#include "PolygonTools.h"

namespace Tavi {
  namespace Testing {
    //! A geometry of the toolbox's factory from its well-known text.
    inline std::unique_ptr<geos::geom::Geometry> geometryOf(const std::string &wkt) {
      return geos::io::WKTReader(PolygonTools::globalFactory()).read(wkt);
    }

    //! The same as the kind the text names (a polygon, a ring, a multipolygon ...).
    template <typename Kind>
    std::unique_ptr<Kind> read(const std::string &wkt) {
      std::unique_ptr<geos::geom::Geometry> geometry = geometryOf(wkt);
      if (!dynamic_cast<Kind *>(geometry.get())) {
        throw std::logic_error("not of the expected kind: " + wkt);
      }
      return std::unique_ptr<Kind>(static_cast<Kind *>(geometry.release()));
    }
  }
}

#endif
