#ifndef ImagePolygon_h
#define ImagePolygon_h

#include <memory>
#include <string>

#include "Blob.h"

namespace geos {
  namespace geom {
    class MultiPolygon;
  }
}

namespace Tavi {
  /**
   * The ground footprint of a cube: a multipolygon of universal longitude
   * (x) and latitude (y) in degrees, stored in the cube as the blob
   * "Footprint" of type "Polygon" whose bytes are the footprint's WKT text.
   * Reading the blob (Cube::read) fills it; a footprint read from one cube
   * can be written into another.
   */
  class ImagePolygon : public Blob {
    public:
      ImagePolygon();
      ImagePolygon(const ImagePolygon &) = delete;
      ImagePolygon &operator=(const ImagePolygon &) = delete;
      ~ImagePolygon() override;

      //! The footprint, owned by this object; null until one is read.
      geos::geom::MultiPolygon *Polygons() const;

    protected:
      void ReadData(std::istream &is) override;
      void WriteInit() override;

    private:
      std::unique_ptr<geos::geom::MultiPolygon> m_polygons;
      std::string m_text;
  };
}

#endif
