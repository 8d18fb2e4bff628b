#include "TiffImporter.h"

#include <QDomDocument>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include <geotiff/geotiff.h>
#include <geotiff/xtiffio.h>
#include <tiffio.h>

#include "Angle.h"
#include "Buffer.h"
#include "IException.h"
#include "IString.h"
#include "Projection.h"
#include "ProjectionFactory.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlTranslationManager.h"
#include "TProjection.h"

namespace Tavi {
  namespace {
    const ttag_t GdalMetadataTag = 42112;
    /**
     * More than any of PackBits (64), Deflate (about 1032) or LZW (a 12-bit
     * code for a string of at most 4096 bytes) can expand one stored byte.
     */
    const std::uint64_t MaximumExpansion = 4096;

    void failProgrammer(const QString &message, const char *file, int line) {
      throw IException(IException::ProgrammerError, message, file, line);
    }

    //! The values of a tag whose count is passed, whatever width libtiff gives that count.
    template <typename Value>
    bool countedTag(TIFF *tiff, ttag_t tag, std::uint32_t &count, Value *&values) {
      const TIFFField *field = TIFFFindField(tiff, tag, TIFF_ANY);
      if (!field) return false;
      if (!TIFFFieldPassCount(field)) {
        count = 1;
        return TIFFGetField(tiff, tag, &values) == 1;
      }
      if (TIFFFieldReadCount(field) == TIFF_VARIABLE2) {
        return TIFFGetField(tiff, tag, &count, &values) == 1;
      }
      std::uint16_t shortCount = 0;
      const bool found = TIFFGetField(tiff, tag, &shortCount, &values) == 1;
      count = shortCount;
      return found;
    }

    //! One short GeoTIFF key, when exactly one value of it is there. A key
    //! directory libgeotiff could not read leaves no keys at all.
    bool shortKey(GTIF *geotiff, geokey_t key, unsigned short &value) {
      return geotiff && GTIFKeyGet(geotiff, key, &value, 0, 1) == 1;
    }

    PvlGroup &mappingOf(Pvl &label) {
      return label.findGroup("Mapping");
    }
  }


  TiffImporter::TiffImporter(FileName inputName)
      : ImageImporter(inputName),
        m_image(nullptr),
        m_photometric(0),
        m_samplesPerPixel(0),
        m_geotiff(nullptr) {
    const QString path = inputName.expanded();
    m_image = XTIFFOpen(path.toLocal8Bit().constData(), "r");
    if (!m_image) failProgrammer("Could not open TIFF image [" + path + "]", TAVI_FILEINFO);
    // A constructor that throws runs no destructor: a refused image closes here.
    try {
      readImage();
    }
    catch (...) {
      if (m_geotiff) GTIFFree(m_geotiff);
      XTIFFClose(m_image);
      throw;
    }
  }


  void TiffImporter::readImage() {
    std::uint32_t height = 0;
    std::uint32_t width = 0;
    TIFFGetField(m_image, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(m_image, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetFieldDefaulted(m_image, TIFFTAG_SAMPLESPERPIXEL, &m_samplesPerPixel);
    setLines(int(height));
    setSamples(int(width));

    checkRasterFits(width, height);
    if (!TIFFGetField(m_image, TIFFTAG_PHOTOMETRIC, &m_photometric)) {
      failProgrammer("Image has an undefined photometric interpretation", TAVI_FILEINFO);
    }
    if (!startStrips(width, height)) useWholeRaster();

    m_geotiff = GTIFNew(m_image);
    setDefaultBands();
  }


  /**
   * A stripped image whose rows run from the top down is decoded a strip at
   * a time, by the RGBA decoder libtiff gives for strips, into a raster of
   * one strip. Tiled images, other orientations and subsampled colour are
   * decoded whole, as are strips too large to gain by it.
   */
  bool TiffImporter::startStrips(std::uint32_t width, std::uint32_t height) {
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(m_image, TIFFTAG_ORIENTATION, &orientation);
    std::uint32_t rowsPerStrip = height;
    TIFFGetFieldDefaulted(m_image, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::min(std::max<std::uint32_t>(rowsPerStrip, 1), height);
    if (TIFFIsTiled(m_image) || orientation != ORIENTATION_TOPLEFT ||
        m_photometric == PHOTOMETRIC_YCBCR || rowsPerStrip >= height) {
      return false;
    }
    m_strip.reset(new (std::nothrow) std::uint32_t[size_t(width) * rowsPerStrip]);
    if (!m_strip) failProgrammer("Could not allocate enough memory", TAVI_FILEINFO);
    m_rowsPerStrip = rowsPerStrip;
    m_stripFirst = -1;
    return true;
  }


  //! Decodes the whole image into one raster, as the import did before it read by strips.
  void TiffImporter::useWholeRaster() const {
    const std::uint32_t width = std::uint32_t(samples());
    const std::uint32_t height = std::uint32_t(lines());
    m_strip.reset();
    // Zero-filled, so that strips the decoder skips after an error read as black.
    m_raster.reset(new (std::nothrow) std::uint32_t[size_t(width) * height]());
    if (!m_raster) failProgrammer("Could not allocate enough memory", TAVI_FILEINFO);
    if (!TIFFReadRGBAImage(m_image, width, height, m_raster.get(), 0)) {
      failProgrammer("Could not read image", TAVI_FILEINFO);
    }
  }


  /**
   * The decoded words of an image row (0 the top). A strip's raster runs
   * from its bottom row up, its last row first; a strip the decoder cannot
   * read sends the rest of the import to the whole raster, which decodes
   * around such strips as it always did.
   */
  const std::uint32_t *TiffImporter::rowWords(int line) const {
    const size_t width = size_t(samples());
    if (m_raster) return &m_raster[size_t(lines() - 1 - line) * width];
    const int first = line - line % int(m_rowsPerStrip);
    const int rows = std::min(int(m_rowsPerStrip), lines() - first);
    if (first != m_stripFirst) {
      if (!TIFFReadRGBAStrip(m_image, std::uint32_t(first), m_strip.get())) {
        useWholeRaster();
        return rowWords(line);
      }
      m_stripFirst = first;
    }
    return &m_strip[size_t(rows - 1 - (line - first)) * width];
  }


  TiffImporter::~TiffImporter() {
    if (m_geotiff) GTIFFree(m_geotiff);
    if (m_image) XTIFFClose(m_image);
  }


  /**
   * A header may claim any size. The raster is refused before it is made
   * when its size overflows, or when the file cannot hold the image: every
   * strip or tile must lie inside it, uncompressed data must be there in
   * full, and data of the codecs with a bounded ratio (PackBits, LZW,
   * Deflate) must not expand beyond MaximumExpansion bytes per stored byte.
   */
  void TiffImporter::checkRasterFits(std::uint32_t width, std::uint32_t height) const {
    const QString path = filename().expanded();
    const std::uint64_t pixels = std::uint64_t(width) * height;
    const std::uint64_t limit = std::min<std::uint64_t>(
        std::numeric_limits<size_t>::max(), std::uint64_t(std::numeric_limits<tmsize_t>::max()));
    if (width == 0 || height == 0 || pixels > limit / sizeof(std::uint32_t)) {
      failProgrammer("The TIFF image [" + path + "] of [" + QString::number(width) + "] x [" +
                         QString::number(height) + "] pixels is too large to decode",
                     TAVI_FILEINFO);
    }

    const bool tiled = TIFFIsTiled(m_image);
    const std::uint32_t pieces = tiled ? TIFFNumberOfTiles(m_image) : TIFFNumberOfStrips(m_image);
    std::uint64_t *offsets = nullptr;
    std::uint64_t *counts = nullptr;
    if (!TIFFGetField(m_image, tiled ? TIFFTAG_TILEOFFSETS : TIFFTAG_STRIPOFFSETS, &offsets) ||
        !TIFFGetField(m_image, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS,
                      &counts)) {
      failProgrammer("Could not read image", TAVI_FILEINFO);
    }
    const std::uint64_t fileSize = std::uint64_t(QFileInfo(path).size());
    std::uint64_t stored = 0;
    bool inside = true;
    for (std::uint32_t i = 0; i < pieces; i++) {
      inside = inside && counts[i] <= fileSize && offsets[i] <= fileSize - counts[i];
      stored += counts[i];
    }
    const std::uint64_t decoded =
        tiled ? std::uint64_t(TIFFTileSize64(m_image)) * pieces
              : std::uint64_t(TIFFScanlineSize64(m_image)) * height;
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(m_image, TIFFTAG_COMPRESSION, &compression);
    std::uint64_t expansion = 0;
    if (compression == COMPRESSION_NONE) {
      expansion = 1;
    }
    else if (compression == COMPRESSION_PACKBITS || compression == COMPRESSION_LZW ||
             compression == COMPRESSION_ADOBE_DEFLATE || compression == COMPRESSION_DEFLATE) {
      expansion = MaximumExpansion;
    }
    if (!inside || (expansion > 0 && decoded / expansion > stored)) {
      failProgrammer("The TIFF image [" + path + "] holds too little data for its size of [" +
                         QString::number(width) + "] x [" + QString::number(height) + "] pixels",
                     TAVI_FILEINFO);
    }
  }


  bool TiffImporter::isGrayscale() const {
    return m_photometric == PHOTOMETRIC_MINISWHITE || m_photometric == PHOTOMETRIC_MINISBLACK;
  }


  bool TiffImporter::isRgb() const {
    return !isGrayscale() && samplesPerPixel() <= 3;
  }


  bool TiffImporter::isArgb() const {
    return !isGrayscale() && samplesPerPixel() > 3;
  }


  std::uint16_t TiffImporter::samplesPerPixel() const {
    return m_samplesPerPixel;
  }


  void TiffImporter::updateRawBuffer(int, int) const {}


  int TiffImporter::getPixel(int sample, int line) const {
    return int(rowWords(line)[sample]);
  }


  /**
   * A line of one channel in one pass over the row's words, each value as
   * getPixel, the band's channel and testSpecial give it one at a time: the
   * gray of one band, else red, green, blue and alpha for bands 1 to 4.
   */
  bool TiffImporter::fillLine(Buffer &out) const {
    const int band = out.Band();
    if (bands() != 1 && (band < 1 || band > 4)) return false;
    const std::uint32_t *row = rowWords(out.Line() - 1);
    double *values = out.DoubleData();
    const int count = out.size();
    if (bands() == 1) {
      for (int i = 0; i < count; i++) {
        const std::uint32_t pixel = row[i];
        values[i] = double((11 * int(TIFFGetR(pixel)) + 5 * int(TIFFGetG(pixel)) +
                            16 * int(TIFFGetB(pixel))) / 32);
      }
    }
    else {
      const int shift = 8 * (band - 1);
      for (int i = 0; i < count; i++) values[i] = double(int((row[i] >> shift) & 0xff));
    }
    // Without a range no value is special, and testSpecial gives each back unchanged.
    if (hasSpecialRanges()) {
      for (int i = 0; i < count; i++) values[i] = testSpecial(values[i]);
    }
    return true;
  }


  int TiffImporter::getGray(int pixel) const {
    return convertRgbToGray(pixel);
  }


  int TiffImporter::getRed(int pixel) const {
    return int(TIFFGetR(std::uint32_t(pixel)));
  }


  int TiffImporter::getGreen(int pixel) const {
    return int(TIFFGetG(std::uint32_t(pixel)));
  }


  int TiffImporter::getBlue(int pixel) const {
    return int(TIFFGetB(std::uint32_t(pixel)));
  }


  int TiffImporter::getAlpha(int pixel) const {
    return int(TIFFGetA(std::uint32_t(pixel)));
  }


  PvlGroup TiffImporter::convertProjection() const {
    Pvl outPvl;
    outPvl.addGroup(PvlGroup("Mapping"));

    unsigned short model = 0;
    if (!shortKey(m_geotiff, GTModelTypeGeoKey, model) || (model != 1 && model != 2)) {
      return mappingOf(outPvl);
    }
    unsigned short raster = 0;
    if (shortKey(m_geotiff, GTRasterTypeGeoKey, raster) && (raster == 1 || raster == 2)) {
      translateCoordinateSystem(outPvl);
      outPvl = upperLeftXY(outPvl);
      outPvl = resolution(outPvl);
      outPvl = gdalItems(outPvl);
    }

    // A label that makes no projection gives no Mapping group at all.
    try {
      std::unique_ptr<Projection> projection = ProjectionFactory::Create(outPvl, false);
      TProjection &triaxial = dynamic_cast<TProjection &>(*projection);
      PvlGroup &mapping = mappingOf(outPvl);
      const double pixelResolution = toDouble(mapping["PixelResolution"][0]);
      const double localRadius = triaxial.LocalRadius(triaxial.TrueScaleLatitude());
      const double scale = localRadius * 2.0 * M_PI / (pixelResolution * 360.0);
      mapping += PvlKeyword("Scale", toString(scale, 14), "pixels/degree");
    }
    catch (IException &) {
      mappingOf(outPvl).clear();
    }
    catch (std::bad_cast &) {
      mappingOf(outPvl).clear();
    }
    return mappingOf(outPvl);
  }


  void TiffImporter::translateCoordinateSystem(Pvl &label) const {
    unsigned short code = 0;
    if (!shortKey(m_geotiff, ProjectedCSTypeGeoKey, code)) return;
    const FileName table("$base/translations/geotiff/" + QString::number(code) + ".trn");
    if (!table.fileExists()) return;
    Pvl input;
    input += PvlKeyword("Code", QString::number(code));
    PvlTranslationManager translation(input, table.expanded());
    translation.Auto(label);
  }


  Pvl TiffImporter::upperLeftXY(Pvl &outPvl) const {
    Pvl label = outPvl;
    std::uint32_t count = 0;
    double *tiepoints = nullptr;
    if (!countedTag(m_image, TIFFTAG_GEOTIEPOINTS, count, tiepoints)) return label;
    if (count < 6 || tiepoints[0] != 0.0 || tiepoints[1] != 0.0) {
      throw IException(IException::UserError,
                       "The upper left X and Y can not be calculated. Unsupported tiepoint type "
                       "in Tiff file (i.e., not ( 0.0, 0.0))",
                       TAVI_FILEINFO);
    }
    PvlGroup &mapping = mappingOf(label);
    double x = 0.0;
    if (mapping.hasKeyword("FalseEasting")) {
      x = toDouble(mapping["FalseEasting"][0]) + tiepoints[3];
      mapping.deleteKeyword("FalseEasting");
    }
    double y = 0.0;
    if (mapping.hasKeyword("FalseNorthing")) {
      y = toDouble(mapping["FalseNorthing"][0]) + tiepoints[4];
      mapping.deleteKeyword("FalseNorthing");
    }
    mapping += PvlKeyword("UpperLeftCornerX", toString(x, 14), "meters");
    mapping += PvlKeyword("UpperLeftCornerY", toString(y, 14), "meters");
    return label;
  }


  Pvl TiffImporter::resolution(Pvl &outPvl) const {
    Pvl label = outPvl;
    std::uint32_t count = 0;
    double *scale = nullptr;
    if (!countedTag(m_image, TIFFTAG_GEOPIXELSCALE, count, scale)) return label;
    if (count != 3 || !(scale[0] > 0.0) || !(scale[1] > 0.0) || scale[0] != scale[1]) {
      throw IException(IException::UserError,
                       "The pixel resolution could not be retrieved from the TIFF file. "
                       "Unsupported PixelScale tag values.",
                       TAVI_FILEINFO);
    }
    mappingOf(label) += PvlKeyword("PixelResolution", toString(scale[0], 14), "meters");
    return label;
  }


  Pvl TiffImporter::gdalItems(Pvl &outPvl) const {
    Pvl label = outPvl;
    std::uint32_t count = 0;
    char *text = nullptr;
    if (!countedTag(m_image, GdalMetadataTag, count, text) || !text) return label;

    QDomDocument document;
    if (!document.setContent(QString::fromUtf8(text, int(qstrnlen(text, count))))) return label;
    const QDomElement root = document.documentElement();
    if (root.tagName() != "GDALMetadata") return label;

    const std::pair<const char *, const char *> items[] = {
        {"WEST_LONGITUDE", "MinimumLongitude"},
        {"EAST_LONGITUDE", "MaximumLongitude"},
        {"SOUTH_LATITUDE", "MinimumLatitude"},
        {"NORTH_LATITUDE", "MaximumLatitude"}};
    PvlGroup &mapping = mappingOf(label);
    for (QDomElement item = root.firstChildElement(); !item.isNull();
         item = item.nextSiblingElement()) {
      if (item.tagName() != "Item") continue;
      for (const auto &named : items) {
        if (item.attribute("name") == named.first) {
          mapping += PvlKeyword(named.second, toString(Angle(item.text()).degrees(), 14));
        }
      }
    }
    return label;
  }
}
