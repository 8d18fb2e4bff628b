#ifndef TiffImporter_h
#define TiffImporter_h

#include <cstdint>
#include <memory>

#include "ImageImporter.h"

typedef struct tiff TIFF;
typedef struct gtiff GTIF;

namespace Tavi {
  class Pvl;
  struct MappedTiffFile;

  /**
   * Imports a TIFF file through libtiff, decoded to 8-bit red, green, blue
   * and alpha per pixel (by strips where the image allows it, else whole,
   * with the same decoder and the same values), and turns its GeoTIFF keys and tags (the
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
      bool fillLine(Buffer &out) const override;

      //! Decodes the whole image at once, as every image was before strips; for comparisons.
      void useWholeRaster() const;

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
      bool startStrips(std::uint32_t width, std::uint32_t height);
      const std::uint32_t *rowWords(int line) const;
      void releaseStripPages(std::uint32_t firstRow) const;
      void releaseMapped(std::uintptr_t first, std::uintptr_t last) const;
      void translateCoordinateSystem(Pvl &label) const;

      //! The file under the handle; its descriptor is closed by the handle's close.
      std::unique_ptr<MappedTiffFile> m_file;
      TIFF *m_image;
      //! The whole image's words, lines x samples, when it is decoded whole; bottom line first.
      mutable std::unique_ptr<std::uint32_t[]> m_raster;
      //! One strip's words, its bottom row first, when the image is decoded by strips.
      mutable std::unique_ptr<std::uint32_t[]> m_strip;
      std::uint32_t m_rowsPerStrip = 0;
      //! The image row (0 the top) the decoded strip begins with, or -1.
      mutable int m_stripFirst = -1;
      std::uint16_t m_photometric;
      std::uint16_t m_samplesPerPixel;
      GTIF *m_geotiff;
  };
}

#endif
