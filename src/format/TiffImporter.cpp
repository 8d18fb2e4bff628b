#include "TiffImporter.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDomDocument>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <new>
#include <utility>
#include <vector>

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
  /**
   * The file under a TIFF handle, read and mapped as libtiff reads and maps
   * the files it opens itself, so that it decodes them as it always does;
   * the mapping is known here, so that the pages of strips already decoded
   * can be let go instead of staying resident until the file is closed.
   */
  struct MappedTiffFile {
    int descriptor = -1;
    char *base = nullptr;
    std::uint64_t size = 0;
    //! Per plane, the addresses of the spans its decoded strips lie in that are still held.
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> held;

    ~MappedTiffFile() {
      if (descriptor >= 0) ::close(descriptor);
    }
  };

  namespace {
    const ttag_t GdalMetadataTag = 42112;

    MappedTiffFile &fileOf(thandle_t handle) {
      return *static_cast<MappedTiffFile *>(handle);
    }

    tmsize_t readFile(thandle_t handle, void *into, tmsize_t size) {
      char *bytes = static_cast<char *>(into);
      tmsize_t done = 0;
      while (done < size) {
        const ssize_t got = ::read(fileOf(handle).descriptor, bytes + done, size_t(size - done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        done += got;
      }
      return done;
    }

    tmsize_t writeFile(thandle_t, void *, tmsize_t) {
      return -1;
    }

    toff_t seekFile(thandle_t handle, toff_t offset, int whence) {
      const off_t position = off_t(offset);
      if (position < 0 || toff_t(position) != offset) {
        errno = EINVAL;
        return toff_t(-1);
      }
      const off_t at = ::lseek(fileOf(handle).descriptor, position, whence);
      return at < 0 ? toff_t(-1) : toff_t(at);
    }

    int closeFile(thandle_t handle) {
      MappedTiffFile &file = fileOf(handle);
      const int closed = ::close(file.descriptor);
      file.descriptor = -1;
      return closed;
    }

    toff_t fileSize(thandle_t handle) {
      struct stat status = {};
      if (::fstat(fileOf(handle).descriptor, &status) != 0) return 0;
      return toff_t(status.st_size);
    }

    int mapFile(thandle_t handle, void **base, toff_t *size) {
      MappedTiffFile &file = fileOf(handle);
      const toff_t bytes = fileSize(handle);
      if (bytes == 0 || toff_t(size_t(bytes)) != bytes) return 0;
      void *mapped = ::mmap(nullptr, size_t(bytes), PROT_READ, MAP_SHARED, file.descriptor, 0);
      if (mapped == MAP_FAILED) return 0;
      file.base = static_cast<char *>(mapped);
      file.size = bytes;
      *base = mapped;
      *size = bytes;
      return 1;
    }

    void unmapFile(thandle_t handle, void *base, toff_t size) {
      ::munmap(base, size_t(size));
      fileOf(handle).base = nullptr;
    }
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
    const QByteArray name = path.toLocal8Bit();
    m_file = std::make_unique<MappedTiffFile>();
    m_file->descriptor = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (m_file->descriptor >= 0) {
      m_image = XTIFFClientOpen(name.constData(), "r", m_file.get(), readFile, writeFile,
                                seekFile, closeFile, fileSize, mapFile, unmapFile);
    }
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
      releaseStripPages(std::uint32_t(first));
      m_stripFirst = first;
    }
    return &m_strip[size_t(rows - 1 - (line - first)) * width];
  }


  /**
   * The mapped pages of decoded strips are handed back: a read of the
   * image passes each of them once, and kept they would make the whole file
   * resident. A fault in a file mapping also maps the cached pages around
   * it, within the reach of one page table (2 MiB), so pages are handed back
   * by such spans, each plane's span once the plane's strips have left it:
   * what a later fault maps again then lies in the span still held. A page
   * needed again comes back from the file system's cache.
   */
  void TiffImporter::releaseStripPages(std::uint32_t firstRow) const {
    if (!m_file->base) return;
    // Spans of the address space: the page tables cover those, not the file's offsets.
    const std::uintptr_t span = 2 * 1024 * 1024;
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(m_file->base);
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(m_image, TIFFTAG_PLANARCONFIG, &planar);
    const std::uint16_t planes = planar == PLANARCONFIG_SEPARATE ? m_samplesPerPixel : 1;
    m_file->held.resize(planes, {0, 0});
    for (std::uint16_t plane = 0; plane < planes; plane++) {
      const std::uint32_t strip = TIFFComputeStrip(m_image, firstRow, plane);
      const std::uint64_t offset = TIFFGetStrileOffset(m_image, strip);
      const std::uint64_t count = TIFFGetStrileByteCount(m_image, strip);
      if (offset >= m_file->size || count == 0) continue;
      const std::uint64_t end = offset + std::min(count, m_file->size - offset);
      const std::uintptr_t first = (base + offset) / span * span;
      const std::uintptr_t last = (base + end + span - 1) / span * span;
      std::pair<std::uintptr_t, std::uintptr_t> &held = m_file->held[plane];
      if (held.first >= held.second || last <= held.first) {
        // Nothing held yet, or strips that went back before what is held.
        releaseMapped(held.first, held.second);
        held = {first, last};
      }
      else if (first > held.first) {
        releaseMapped(held.first, std::min(first, held.second));
        held = {first, std::max(last, held.second)};
      }
      else {
        held.second = std::max(last, held.second);
      }
    }
  }


  //! Hands back the pages of the file's mapping from address first to address last.
  void TiffImporter::releaseMapped(std::uintptr_t first, std::uintptr_t last) const {
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(m_file->base);
    first = std::max(first, base);
    last = std::min(last, base + std::uintptr_t(m_file->size));
    if (first < last) {
      ::madvise(reinterpret_cast<void *>(first), size_t(last - first), MADV_DONTNEED);
    }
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
