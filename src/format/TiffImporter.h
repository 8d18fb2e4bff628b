#ifndef TiffImporter_h
#define TiffImporter_h

#include <cstdint>
#include <memory>

#include "ImageImporter.h"

typedef struct tiff TIFF;
typedef struct gtiff GTIF;

namespace Tavi {
  class Pvl;

  /**
   * Imports a TIFF file through libtiff, decoded whole to 8-bit red, green,
   * blue and alpha per pixel, and turns its GeoTIFF keys and tags (the
   * projected coordinate system code, the tie point, the pixel scale and
   * GDAL's ground range) into a Mapping group, so that a georeferenced TIFF
   * becomes a map-projected cube. The coordinate system codes are
   * translated by the tables "$base/translations/geotiff/<code>.trn".
   */
  class TiffImporter : public ImageImporter {
    public:
      explicit TiffImporter(FileName inputName);
      ~TiffImporter() override;

      PvlGroup convertProjection() const override;

      // Each returns the label with keywords added to its Mapping group.
      Pvl upperLeftXY(Pvl &outPvl) const;
      Pvl resolution(Pvl &outPvl) const;
      Pvl gdalItems(Pvl &outPvl) const;

    protected:
      bool isGrayscale() const override;
      bool isRgb() const override;
      bool isArgb() const override;

      void updateRawBuffer(int line, int band) const override;
      int getPixel(int sample, int line) const override;

      int getGray(int pixel) const override;
      int getRed(int pixel) const override;
      int getGreen(int pixel) const override;
      int getBlue(int pixel) const override;
      int getAlpha(int pixel) const override;

    private:
      std::uint16_t samplesPerPixel() const;
      //! The raster, its photometric interpretation and its georeferencing, from the open file.
      void readImage();
      void checkRasterFits(std::uint32_t width, std::uint32_t height) const;
      void translateCoordinateSystem(Pvl &label) const;

      TIFF *m_image;
      //! Lines x samples words; the first row is the image's bottom line.
      std::unique_ptr<std::uint32_t[]> m_raster;
      std::uint16_t m_photometric;
      std::uint16_t m_samplesPerPixel;
      GTIF *m_geotiff;
  };
}

#endif
