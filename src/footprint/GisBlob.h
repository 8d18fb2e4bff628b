#ifndef GisBlob_h
#define GisBlob_h

#include <QString>

#include "Blob.h"

namespace Tavi {
  class Cube;

  /**
   * The footprint a cube stores (the blob "Footprint" of type "Polygon",
   * the same one ImagePolygon writes) as plain text, for the GIS geometry
   * of a cube. Its bytes are the footprint's WKT text.
   */
  class GisBlob : public Blob {
    public:
      GisBlob();
      //! Reads the cube's footprint.
      explicit GisBlob(Cube &cube);
      ~GisBlob() override;

      QString polygon() const;
      //! Replaces the bytes by the text's, so that writing the blob stores exactly the text.
      void setPolygon(const QString &wkt);

      //! The text of the counted bytes after any leading zero bytes.
      QString scrub(const char *rawbuf, int rbytes) const;

    private:

      QString m_wkt;
  };
}

#endif
