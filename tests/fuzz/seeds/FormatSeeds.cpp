// Writes the seed corpora of the import targets: images of every kind the
// image importers read (PNG, JPEG and BMP through Qt, TIFF and GeoTIFF
// through libtiff, JPEG 2000 through the library's encoder), raw rasters
// with their labels (FITS, VICAR, PDS images and qubes) and PDS tables, and
// damaged forms of them: cut short, and with sizes that pass the file or
// 32 bits.
//   tavi_fuzz_format_seeds CORPUS
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>

#include <geotiff/geotiff.h>
#include <geotiff/geokeys.h>
#include <geotiff/geovalues.h>
#include <geotiff/xtiffio.h>
#include <tiffio.h>

#include "JP2Encoder.h"
#include "PixelType.h"

namespace {
  // Each seed is built as bytes in memory and passed to write, which stores it below corpus in a
  // folder named for its fuzz target, so main has to set corpus before it calls a seed function.
  // Images made by Qt, libtiff and the JPEG 2000 encoder take a detour through a scratch file that
  // contentsOf reads back and deletes. FITS, VICAR and PDS seeds are put together directly from
  // label text and generated data. Damaged seeds start from the same builders, with the bytes cut
  // or a size in the header or label replaced.
  QString corpus;

  // Creates the target's folder on demand and truncates an existing file, so a second run replaces
  // the seeds. A failed open or a short write ends the whole program with status 1, which keeps an
  // incomplete corpus from passing unnoticed.
  void write(const QString &target, const QString &name, const QByteArray &bytes) {
    QDir().mkpath(corpus + "/" + target);
    QFile file(corpus + "/" + target + "/" + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
      std::exit(1);
    }
  }

  // Reads the whole scratch file and then deletes it, so a path can be read back only once.
  QByteArray contentsOf(const QString &path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QByteArray bytes = file.readAll();
    QFile::remove(path);
    return bytes;
  }

  // The same name gives the same path on every call, so an image has to be read back before the
  // next one of its kind is written.
  QString scratch(const QString &name) {
    return QDir::tempPath() + "/tavi-seed-" + name;
  }

  //! A ramp of the pixel's coordinates, so that every line and channel differs.
  QImage ramp(int width, int height, QImage::Format format) {
    QImage image(width, height, format);
    for (int y = 0; y < height; y++) {
      for (int x = 0; x < width; x++) {
        // The factors keep the channels within 0 to 255 for images up to 16 by 16. In the widest
        // one used, 16 by 8, the last pixel has red 240, green 112, blue 176 and alpha 135. A
        // wider ramp would wrap around in red.
        image.setPixel(x, y, qRgba(16 * x, 16 * y, 8 * (x + y), 255 - 8 * x));
      }
    }
    return image;
  }

  // The format must be named because the scratch path has no suffix from which Qt could infer it.
  QByteArray qtImage(const QImage &image, const char *format) {
    const QString path = scratch("image");
    image.save(path, format);
    return contentsOf(path);
  }

  //! The image bytes with the 32-bit big-endian word at the offset replaced.
  QByteArray patchedBigEndian(QByteArray bytes, int at, quint32 value) {
    // The highest byte goes first: 60000 is 0xEA60 and becomes 00 00 EA 60. The array is a copy,
    // so the caller's image stays intact and calls can be nested to patch several words. The
    // offset plus three must lie inside the bytes.
    for (int i = 0; i < 4; i++) {
      bytes[at + i] = char(value >> (24 - 8 * i));
    }
    return bytes;
  }

  void qtSeeds() {
    const QString target = "ImageImportFuzzer";
    // Converting the colour ramp to Grayscale8 makes the encoders write a single channel instead
    // of three equal ones.
    QImage gray = ramp(6, 5, QImage::Format_RGB32).convertToFormat(QImage::Format_Grayscale8);
    write(target, "gray.png", qtImage(gray, "PNG"));
    write(target, "rgb.png", qtImage(ramp(6, 5, QImage::Format_RGB32), "PNG"));
    // Only this ramp uses a pixel format with alpha, so it is the one that yields a PNG with a
    // fourth channel. It is kept in a variable because the two damaged PNGs below are made from
    // it.
    const QByteArray rgba = qtImage(ramp(6, 5, QImage::Format_ARGB32), "PNG");
    write(target, "rgba.png", rgba);
    // The header's width and height (after the signature and the chunk's
    // length and type) far beyond what the data hold.
    write(target, "png-huge-size.png", patchedBigEndian(patchedBigEndian(rgba, 16, 60000), 20, 60000));
    write(target, "png-truncated.png", rgba.left(rgba.size() / 2));
    write(target, "gray.jpg", qtImage(gray, "JPEG"));
    const QByteArray jpeg = qtImage(ramp(16, 8, QImage::Format_RGB32), "JPEG");
    write(target, "rgb.jpg", jpeg);
    // A JPEG ends with its end-of-image marker, so this cut removes the marker and the last bytes
    // before it, while the size in the header still promises the full image.
    write(target, "jpg-truncated.jpg", jpeg.left(jpeg.size() - 20));
    // A width of five forces row padding, since BMP rows fill up to a multiple of four bytes: 15
    // bytes of colour become 16 here, and 5 bytes of palette indices become 8 in the next seed.
    write(target, "rgb.bmp", qtImage(ramp(5, 3, QImage::Format_RGB32), "BMP"));
    write(target, "indexed.bmp", qtImage(ramp(5, 3, QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8), "BMP"));
  }

  // The defaults describe a small gray image of 8-bit unsigned samples in uncompressed
  // little-endian strips. A seed copies a shape and changes only the fields it is about.
  struct TiffShape {
    int width = 5, height = 4, samplesPerPixel = 1, bitsPerSample = 8;
    int sampleFormat = SAMPLEFORMAT_UINT;
    bool tiled = false, bigEndian = false, separatePlanes = false;
    int compression = COMPRESSION_NONE;
  };

  //! A GDAL metadata item list giving the image's longitude and latitude range.
  const char *const gdalMetadata =
      "<GDALMetadata><Item name=\"WEST_LONGITUDE\">10 d</Item><Item name=\"EAST_LONGITUDE\">20 d</Item>"
      "<Item name=\"SOUTH_LATITUDE\">-5 d</Item><Item name=\"NORTH_LATITUDE\">5 d</Item></GDALMetadata>";

  // Zero for projectedSystem selects a geographic WGS 84 system; any other value is stored as the
  // code of a projected system. Call it before the first pixel is written, because libtiff refuses
  // to change many tags after that.
  void writeGeoKeys(TIFF *tiff, int projectedSystem) {
    static const TIFFFieldInfo metadataField[] = {
        {42112, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0, const_cast<char *>("GDALMetadata")}};
    // TIFFSetField rejects a tag it has no description for, so GDAL's metadata tag is registered
    // on this handle before it is set.
    TIFFMergeFieldInfo(tiff, metadataField, 1);
    TIFFSetField(tiff, 42112, gdalMetadata);
    // Ties the raster's corner (0, 0) to x 100000 and y 200000. With 1000 units per pixel and y
    // falling downwards, the far corner of the 5 by 4 image lies at x 105000 and y 196000.
    const double tiepoint[6] = {0, 0, 0, 100000.0, 200000.0, 0};
    const double scale[3] = {1000.0, 1000.0, 0};
    TIFFSetField(tiff, TIFFTAG_GEOTIEPOINTS, 6, tiepoint);
    TIFFSetField(tiff, TIFFTAG_GEOPIXELSCALE, 3, scale);
    GTIF *keys = GTIFNew(tiff);
    GTIFKeySet(keys, GTModelTypeGeoKey, TYPE_SHORT, 1, projectedSystem ? ModelTypeProjected : ModelTypeGeographic);
    GTIFKeySet(keys, GTRasterTypeGeoKey, TYPE_SHORT, 1, RasterPixelIsArea);
    if (projectedSystem) {
      GTIFKeySet(keys, ProjectedCSTypeGeoKey, TYPE_SHORT, 1, projectedSystem);
    }
    else {
      GTIFKeySet(keys, GeographicTypeGeoKey, TYPE_SHORT, 1, GCS_WGS_84);
    }
    // Turns the collected keys into TIFF tags on the open image. They reach the file only when the
    // image's directory is written at close.
    GTIFWriteKeys(keys);
    GTIFFree(keys);
  }

  // Makes one scanline, with planes giving the number of samples stored side by side for a pixel:
  // 1 for gray or separate planes, 3 for interleaved RGB.
  std::vector<unsigned char> tiffRow(const TiffShape &shape, int row, int planes) {
    const int bytes = shape.bitsPerSample / 8;
    std::vector<unsigned char> pixels(size_t(shape.width) * planes * bytes);
    // The index counts samples, not pixels, so the 5-pixel RGB row runs from 0 to 14 and
    // neighbouring channels differ.
    for (size_t i = 0; i < pixels.size() / bytes; i++) {
      if (shape.sampleFormat == SAMPLEFORMAT_IEEEFP) {
        // Row 2, sample 3 gives 2 * 1.5 + 3 = 6.0. The copy of four bytes relies on floating-point
        // shapes having 32 bits per sample.
        const float value = float(row) * 1.5f + float(i);
        std::memcpy(&pixels[i * bytes], &value, 4);
      }
      else {
        // Only the first byte of a sample is set and the rest stay zero. On a little-endian
        // machine a 16-bit sample in row 3, position 4 therefore has the value 34.
        pixels[i * bytes] = static_cast<unsigned char>(10 * row + i);
      }
    }
    return pixels;
  }

  // The default of -1 for geoKeys writes no georeferencing at all, 0 writes a geographic system
  // and a positive number the projected system with that code.
  QByteArray tiff(const TiffShape &shape, int geoKeys = -1) {
    const QString path = scratch("image.tif");
    // XTIFFOpen makes the GeoTIFF tags known to libtiff, which writeGeoKeys depends on. The second
    // mode letter fixes the file's byte order whatever the machine's own is.
    TIFF *image = XTIFFOpen(qPrintable(path), shape.bigEndian ? "wb" : "wl");
    TIFFSetField(image, TIFFTAG_IMAGEWIDTH, shape.width);
    TIFFSetField(image, TIFFTAG_IMAGELENGTH, shape.height);
    TIFFSetField(image, TIFFTAG_SAMPLESPERPIXEL, shape.samplesPerPixel);
    TIFFSetField(image, TIFFTAG_BITSPERSAMPLE, shape.bitsPerSample);
    TIFFSetField(image, TIFFTAG_SAMPLEFORMAT, shape.sampleFormat);
    TIFFSetField(image, TIFFTAG_COMPRESSION, shape.compression);
    TIFFSetField(image, TIFFTAG_PHOTOMETRIC, shape.samplesPerPixel >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    // RGB accounts for three samples only, so the fourth has to be declared as an extra one, here
    // alpha that is not multiplied into the colours.
    if (shape.samplesPerPixel == 4) {
      const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
      TIFFSetField(image, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    TIFFSetField(image, TIFFTAG_PLANARCONFIG, shape.separatePlanes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    if (geoKeys >= 0) {
      writeGeoKeys(image, geoKeys);
    }
    // With separate planes a scanline or tile holds one sample per pixel, and the planes are
    // written one after another instead.
    const int planes = shape.separatePlanes ? 1 : shape.samplesPerPixel;
    if (shape.tiled) {
      TIFFSetField(image, TIFFTAG_TILEWIDTH, 16);
      TIFFSetField(image, TIFFTAG_TILELENGTH, 16);
      // TIFF requires tile sides that are multiples of 16. The 20 by 18 seed thus needs 2 by 2
      // tiles, of which the right and lower ones reach past the image. Tiles are always stored
      // whole, so each gets the full 256 bytes.
      std::vector<unsigned char> tile(size_t(16 * 16 * planes * shape.bitsPerSample / 8), 7);
      for (uint32_t t = 0; t < TIFFNumberOfTiles(image); t++) {
        TIFFWriteEncodedTile(image, t, tile.data(), tmsize_t(tile.size()));
      }
    }
    else {
      // Two rows per strip split the four-row images into two strips per plane, so that a reader
      // has to follow more than one strip offset.
      TIFFSetField(image, TIFFTAG_ROWSPERSTRIP, 2);
      // Planes form the outer loop because a compressed strip can only be filled row by row, and a
      // strip belongs to one plane.
      for (int plane = 0; plane < (shape.separatePlanes ? shape.samplesPerPixel : 1); plane++) {
        for (int row = 0; row < shape.height; row++) {
          // Adding the plane to the row shifts the ramp, so plane 1 starts at 10 where plane 0
          // starts at 0. The row is made anew each time because libtiff may swap the bytes in the
          // caller's buffer when the file has the other byte order.
          std::vector<unsigned char> pixels = tiffRow(shape, row + plane, planes);
          TIFFWriteScanline(image, pixels.data(), uint32_t(row), uint16_t(plane));
        }
      }
    }
    // The directory with the tags and strip offsets is written on closing, so the file must not be
    // read back earlier.
    XTIFFClose(image);
    return contentsOf(path);
  }

  void tiffSeeds() {
    const QString target = "ImageImportFuzzer";
    TiffShape gray;
    write(target, "gray.tif", tiff(gray));
    TiffShape rgb;
    rgb.samplesPerPixel = 3;
    write(target, "rgb.tif", tiff(rgb));
    TiffShape rgba = rgb;
    rgba.samplesPerPixel = 4;
    rgba.separatePlanes = true;
    write(target, "rgba-planes.tif", tiff(rgba));
    TiffShape words = gray;
    words.bitsPerSample = 16;
    // Samples are still filled in the machine's order; libtiff converts them while writing.
    words.bigEndian = true;
    write(target, "words-big-endian.tif", tiff(words));
    TiffShape reals = gray;
    reals.bitsPerSample = 32;
    reals.sampleFormat = SAMPLEFORMAT_IEEEFP;
    write(target, "reals.tif", tiff(reals));
    TiffShape tiled = gray;
    tiled.width = 20;
    tiled.height = 18;
    tiled.tiled = true;
    tiled.compression = COMPRESSION_LZW;
    write(target, "tiled-lzw.tif", tiff(tiled));
    TiffShape packed = gray;
    packed.compression = COMPRESSION_PACKBITS;
    write(target, "packbits.tif", tiff(packed));
    write(target, "geotiff-4087.tif", tiff(gray, 4087));
    write(target, "geotiff-utm.tif", tiff(gray, 32662));
    // Zero asks for the geographic keys here, unlike the default, which leaves the keys out.
    write(target, "geotiff-geographic.tif", tiff(gray, 0));
    const QByteArray plain = tiff(rgb);
    // libtiff puts the directory behind the pixels, so losing 40 bytes damages the directory while
    // the pixels stay whole and the file header still points to where it began.
    write(target, "tif-truncated.tif", plain.left(plain.size() - 40));
  }

  // Encodes one image line by line. Both a byte and a word version of every line are filled, and
  // the pixel type decides which of them is handed over: bytes for UnsignedByte, words for
  // anything else.
  QByteArray jp2(int samples, int lines, int bands, Tavi::PixelType type) {
    const QString path = scratch("image.jp2");
    Tavi::JP2Encoder encoder(path, samples, lines, bands, type);
    encoder.OpenFile();
    const bool bytes = type == Tavi::UnsignedByte;
    std::vector<std::vector<unsigned char>> byteLines(bands, std::vector<unsigned char>(samples));
    std::vector<std::vector<short>> wordLines(bands, std::vector<short>(samples));
    // The encoder gets an array with one line pointer per band. The pointers are taken once and
    // reused for all lines, so the line buffers must not be resized afterwards.
    std::vector<unsigned char *> bytePointers;
    std::vector<short *> wordPointers;
    for (int b = 0; b < bands; b++) {
      bytePointers.push_back(byteLines[b].data());
      wordPointers.push_back(wordLines[b].data());
    }
    for (int line = 0; line < lines; line++) {
      for (int b = 0; b < bands; b++) {
        for (int s = 0; s < samples; s++) {
          byteLines[b][s] = static_cast<unsigned char>(s + 3 * line + 50 * b);
          // Columns below 10 give negative values. In the 40 by 3 seed the range is -3000 to 8700,
          // well inside 16 bits; larger images need a smaller factor.
          wordLines[b][s] = static_cast<short>((s - 10) * (line + 1) * (b + 1) * 100);
        }
      }
      if (bytes) {
        encoder.Write(bytePointers.data());
      }
      else {
        encoder.Write(wordPointers.data());
      }
    }
    return contentsOf(path);
  }

  void jp2Seeds() {
    const QString target = "ImageImportFuzzer";
    write(target, "gray.jp2", jp2(9, 7, 1, Tavi::UnsignedByte));
    write(target, "rgb.jp2", jp2(8, 6, 3, Tavi::UnsignedByte));
    write(target, "rgba.jp2", jp2(4, 4, 4, Tavi::UnsignedByte));
    const QByteArray words = jp2(40, 3, 1, Tavi::SignedWord);
    write(target, "signed-words.jp2", words);
    write(target, "jp2-truncated.jp2", words.left(words.size() * 2 / 3));
  }

  // ---- raw rasters with labels -------------------------------------------

  QByteArray fitsHeader(const QStringList &cards) {
    QByteArray header;
    // The END card is added here, so callers must not list it. Cards are filled with blanks, or
    // cut, to exactly 80 characters.
    for (const QString &card : cards + QStringList{"END"}) {
      header += card.toLatin1().leftJustified(80, ' ', true);
    }
    // Rounds up to whole FITS blocks of 2880 bytes: 16 cards take 1280 bytes and become 2880,
    // while an exact multiple stays as it is. Headers are filled with blanks, data with zeros.
    return header.leftJustified((header.size() + 2879) / 2880 * 2880, ' ');
  }

  QByteArray padded(QByteArray data) {
    return data.leftJustified((data.size() + 2879) / 2880 * 2880, '\0');
  }

  QByteArray rampBytes(int count, int step = 1) {
    QByteArray bytes(count, '\0');
    for (int i = 0; i < count; i++) {
      bytes[i] = char(i * step);
    }
    // Values wrap at 256, so with a step of 7 the byte at index 37 is 259 - 256 = 3.
    return bytes;
  }

  // Axes are passed as text, fastest varying first. The width of 20 puts the last digit in column
  // 30, where the fixed FITS format expects it.
  QStringList imageCards(int bitpix, const QStringList &axes) {
    QStringList cards{"SIMPLE  =                    T", "BITPIX  = " + QString::number(bitpix).rightJustified(20),
                      "NAXIS   = " + QString::number(axes.size()).rightJustified(20)};
    for (int i = 0; i < axes.size(); i++) {
      cards += QString("NAXIS%1  = ").arg(i + 1) + axes[i].rightJustified(20);
    }
    return cards;
  }

  void fitsSeeds() {
    const QString target = "RawImportFuzzer";
    QStringList primary = imageCards(16, {"4", "3", "2"});
    primary += {"BZERO   =                32768", "BSCALE  =                  0.5",
                "DATE-OBS= '2020-01-02T03:04:05'", "OBJECT  = 'Mars'", "INSTRUME= 'CAMERA'",
                "EXPTIME =                  1.5 / [s] exposure", "HISTORY flat-fielded",
                "COMMENT a comment card", "ENDTIME = '12:30:00'"};
    // The axes give 4 * 3 * 2 samples of two bytes, 48 in all. The first sample is 00 07, thus 7,
    // and scales to 32768 + 0.5 * 7 = 32771.5.
    QByteArray file = fitsHeader(primary) + padded(rampBytes(4 * 3 * 2 * 2, 7));
    QStringList extension{"XTENSION= 'IMAGE   '", "BITPIX  =                  -32", "NAXIS   =                    2",
                          "NAXIS1  =                    3", "NAXIS2  =                    2",
                          "PCOUNT  =                    0", "GCOUNT  =                    1"};
    QByteArray reals;
    for (int i = 0; i < 6; i++) {
      const float value = 1.25f * i;
      quint32 word;
      std::memcpy(&word, &value, 4);
      // FITS stores the high byte first. Shifting the word gives that order on any machine: 1.25
      // is 0x3FA00000 and becomes 3F A0 00 00.
      for (int b = 3; b >= 0; b--) reals += char(word >> (8 * b));
    }
    file += fitsHeader(extension) + padded(reals);
    write(target, "fits-two-images.fits", file);
    write(target, "fits-bytes.fits", fitsHeader(imageCards(8, {"7", "5"})) + padded(rampBytes(35)));
    write(target, "fits-doubles.fits", fitsHeader(imageCards(-64, {"2", "2"})) + padded(QByteArray(32, '\x3f')));
    // These axes with two bytes per sample ask for about 2.8e19 bytes, more than an unsigned
    // 64-bit integer holds, while only one block of data follows.
    write(target, "fits-huge-axes.fits", fitsHeader(imageCards(16, {"2147483647", "2147483647", "3"})) +
                                             padded(rampBytes(64)));
    // Removes the extension's only data block and the last 100 blanks of its header, which leaves
    // the first image complete.
    write(target, "fits-truncated.fits", file.left(file.size() - 2880 - 100));
  }

  QByteArray vicar(const QString &format, const QString &org, int samples, int lines, int bands,
                   const QString &extra = QString(), int binaryRecords = 0, int prefix = 0) {
    const int pixelBytes = format == "BYTE" ? 1 : format == "HALF" ? 2 : 4;
    // In BIP order a record is one pixel with all its bands, so three REAL bands make 12 bytes.
    // Otherwise it is one line with its prefix: 3 + 5 * 2 = 13 bytes for five HALF samples.
    const int record = org == "BIP" ? bands * pixelBytes : prefix + samples * pixelBytes;
    // The label must fill whole records and gets more than 400 bytes: records of 13 give (30 + 1)
    // * 13 = 403. Text longer than that would not be cut but would push the data back.
    const int labelBytes = (400 / record + 1) * record;
    QStringList items{"LBLSIZE=" + QString::number(labelBytes), "FORMAT='" + format + "'", "TYPE='IMAGE'",
                      "ORG='" + org + "'", "NL=" + QString::number(lines), "NS=" + QString::number(samples),
                      "NB=" + QString::number(bands), "NBB=" + QString::number(prefix),
                      "NLB=" + QString::number(binaryRecords), "RECSIZE=" + QString::number(record),
                      "INTFMT='LOW'", "REALFMT='RIEEE'", "EOL=0"};
    if (!extra.isEmpty()) items += extra;
    QByteArray file = items.join("  ").toLatin1().leftJustified(labelBytes, ' ');
    // Binary header records come before the image. The BIL seed has 2 of them and 3 * 2 line
    // records, 8 * 10 = 80 bytes together.
    const int dataBytes = binaryRecords * record + (org == "BIP" ? samples * lines : lines * bands) * record;
    return file + rampBytes(dataBytes, 3);
  }

  void vicarSeeds() {
    const QString target = "RawImportFuzzer";
    write(target, "vicar-byte-bsq.vic", vicar("BYTE", "BSQ", 8, 5, 1, "TASK='A TASK' COMMENT=\"text\""));
    write(target, "vicar-half-bil.vic", vicar("HALF", "BIL", 5, 3, 2, QString(), 2));
    write(target, "vicar-real-bip.vic", vicar("REAL", "BIP", 4, 3, 3));
    write(target, "vicar-prefix.vic", vicar("HALF", "BSQ", 5, 3, 2, QString(), 1, 3));
    // The replacement has the same length, so LBLSIZE stays right. EOL=1 announces the second
    // label that is appended behind the data, with its own LBLSIZE of 128, sixteen records of 8
    // bytes.
    QByteArray eol = vicar("BYTE", "BSQ", 8, 4, 1).replace("EOL=0", "EOL=1");
    eol += QByteArray("LBLSIZE=128  TYPE='LATE'  TASK='END LABEL'").leftJustified(128, ' ');
    write(target, "vicar-end-label.vic", eol);
    write(target, "vicar-huge-lines.vic", vicar("BYTE", "BSQ", 8, 5, 1).replace("NL=5", "NL=2147483647"));
  }

  //! An attached product: the label padded to whole records, "%DATA%" its data's first record.
  QByteArray pdsProduct(QString label, int recordBytes, const QByteArray &data) {
    // The spare 40 bytes leave room after the text. A label of 700 characters in 64-byte records
    // takes 740 / 64 + 1 = 12 records, and since records count from 1 the data begin at record 13.
    const int records = (label.size() + 40) / recordBytes + 1;
    label.replace("%DATA%", QString::number(records + 1));
    QByteArray bytes = label.toLatin1();
    return bytes.leftJustified(records * recordBytes, ' ') + data;
  }

  // Three lines of four 16-bit samples in two bands need 48 bytes, which pdsSeeds has to supply.
  // The spacecraft name runs over a line end to exercise quoted values that continue.
  const char *const pdsImageLabel =
      "PDS_VERSION_ID = PDS3\r\nRECORD_TYPE = FIXED_LENGTH\r\nRECORD_BYTES = 64\r\nFILE_RECORDS = 40\r\n"
      "^IMAGE = %DATA%\r\nSPACECRAFT_NAME = \"MARS\r\n  RECONNAISSANCE ORBITER\"\r\n"
      "TARGET_NAME = MARS\r\nFILTER_NAME = RED\r\nCENTER_FILTER_WAVELENGTH = 0.65 <MICROMETER>\r\n"
      "OBJECT = IMAGE\r\n  LINES = 3\r\n  LINE_SAMPLES = 4\r\n  SAMPLE_TYPE = MSB_INTEGER\r\n"
      "  SAMPLE_BITS = 16\r\n  BANDS = 2\r\n  BAND_STORAGE_TYPE = LINE_INTERLEAVED\r\n  OFFSET = 10.0\r\n"
      "  SCALING_FACTOR = 0.5\r\n  CORE_NULL = 7\r\nEND_OBJECT = IMAGE\r\nEND\r\n";

  const char *const pdsMapLabel =
      "PDS_VERSION_ID = PDS3\nRECORD_TYPE = FIXED_LENGTH\nRECORD_BYTES = 16\n^IMAGE = %DATA%\n"
      "OBJECT = IMAGE\n  LINES = 4\n  LINE_SAMPLES = 16\n  SAMPLE_TYPE = UNSIGNED_INTEGER\n  SAMPLE_BITS = 8\n"
      "END_OBJECT = IMAGE\nOBJECT = IMAGE_MAP_PROJECTION\n  MAP_PROJECTION_TYPE = \"SIMPLE CYLINDRICAL\"\n"
      "  A_AXIS_RADIUS = 3396.19 <KM>\n  B_AXIS_RADIUS = 3396.19 <KM>\n  C_AXIS_RADIUS = 3376.2 <KM>\n"
      "  COORDINATE_SYSTEM_NAME = PLANETOCENTRIC\n  POSITIVE_LONGITUDE_DIRECTION = EAST\n"
      "  CENTER_LATITUDE = 0.0 <DEG>\n  CENTER_LONGITUDE = 180.0 <DEG>\n  LINE_FIRST_PIXEL = 1\n"
      "  LINE_LAST_PIXEL = 4\n  SAMPLE_FIRST_PIXEL = 1\n  SAMPLE_LAST_PIXEL = 16\n  MAP_SCALE = 100.0 <KM/PIXEL>\n"
      "  MAP_RESOLUTION = 0.59 <PIX/DEG>\n  MAXIMUM_LATITUDE = 10.0 <DEG>\n  MINIMUM_LATITUDE = -10.0 <DEG>\n"
      "  EASTERNMOST_LONGITUDE = 200.0 <DEG>\n  WESTERNMOST_LONGITUDE = 160.0 <DEG>\n"
      "  LINE_PROJECTION_OFFSET = 17.0 <PIXEL>\n  SAMPLE_PROJECTION_OFFSET = -8.0 <PIXEL>\n"
      "END_OBJECT = IMAGE_MAP_PROJECTION\nEND\n";

  // The core holds 4 * 3 * 2 reals of four bytes, so 96 bytes of data belong to it.
  const char *const pdsQubeLabel =
      "PDS_VERSION_ID = PDS3\nRECORD_TYPE = FIXED_LENGTH\nRECORD_BYTES = 512\n^QUBE = %DATA%\n"
      "OBJECT = QUBE\n  AXES = 3\n  AXIS_NAME = (SAMPLE, LINE, BAND)\n  CORE_ITEMS = (4, 3, 2)\n"
      "  CORE_ITEM_BYTES = 4\n  CORE_ITEM_TYPE = IEEE_REAL\n  CORE_BASE = 0.0\n  CORE_MULTIPLIER = 1.0\n"
      "  SUFFIX_ITEMS = (0, 0, 0)\n  CORE_NULL = -3.4028226550889e+38\n"
      "  GROUP = BAND_BIN\n    BAND_BIN_CENTER = (0.5, 0.9)\n    BAND_BIN_UNIT = MICROMETER\n"
      "  END_GROUP = BAND_BIN\nEND_OBJECT = QUBE\nEND\n";

  void pdsSeeds() {
    const QString target = "RawImportFuzzer";
    write(target, "pds-image-bil.img", pdsProduct(pdsImageLabel, 64, rampBytes(48, 5)));
    write(target, "pds-map.img", pdsProduct(pdsMapLabel, 16, rampBytes(64, 3)));
    // Four equal bytes 0x40 form a real of about 3.004 in either byte order.
    write(target, "pds-qube.qub", pdsProduct(pdsQubeLabel, 512, QByteArray(96, '\x40')));
    write(target, "pds-huge-image.img",
          pdsProduct(QString(pdsImageLabel).replace("LINES = 3", "LINES = 2147483647"), 64, rampBytes(48)));
    // The byte offset needs more than 32 bits and lies far past the file. With the placeholder
    // gone, pdsProduct has nothing left to fill in.
    write(target, "pds-pointer-bytes.img",
          pdsProduct(QString(pdsImageLabel).replace("^IMAGE = %DATA%", "^IMAGE = 9999999999 <BYTES>"), 64,
                     rampBytes(48)));
  }

  QString column(const QString &name, const QString &type, int start, int bytes, const QString &extra = QString()) {
    return QString("  OBJECT = COLUMN\n    NAME = \"%1\"\n    DATA_TYPE = %2\n    START_BYTE = %3\n    BYTES = %4\n%5"
                   "  END_OBJECT = COLUMN\n")
        .arg(name, type).arg(start).arg(bytes).arg(extra);
  }

  // One argument serves as both RECORD_BYTES and ROW_BYTES, so a row is always one record. A
  // "%DATA%" in the pointer survives the formatting and is filled in later by pdsProduct.
  QString tableLabel(const QString &pointer, const QString &format, int rows, int rowBytes, const QStringList &columns) {
    return QString("PDS_VERSION_ID = PDS3\nRECORD_TYPE = FIXED_LENGTH\nRECORD_BYTES = %1\n%2\nOBJECT = DATA_TABLE\n"
                   "  INTERCHANGE_FORMAT = %3\n  ROWS = %4\n  COLUMNS = %5\n  ROW_BYTES = %1\n%6"
                   "END_OBJECT = DATA_TABLE\nEND\n")
        .arg(rowBytes).arg(pointer, format).arg(rows).arg(columns.size()).arg(columns.join(""));
  }

  void tableSeeds() {
    const QString target = "PdsTableFuzzer";
    const QStringList ascii{column("ET", "ASCII_REAL", 1, 6), column("SUN AZIMUTH (DEG)", "ASCII_INTEGER", 8, 4),
                            column("FILTER", "CHARACTER", 13, 5)};
    const QByteArray rows = "  1.50   12  RED \r\n-2.25  -7   BLUE\r\n 3.0    9   IR   \r\n";
    write(target, "ascii.txt",
          tableLabel("^DATA_TABLE = \"TABLE.TAB\"", "ASCII", 3, 18, ascii).toLatin1() + "\n%%\n" + rows);
    write(target, "ascii-huge-rows.txt",
          tableLabel("^DATA_TABLE = \"TABLE.TAB\"", "ASCII", 2147483647, 18, ascii).toLatin1() + "\n%%\n" + rows);
    // The columns cover a 24-byte row without gaps: 1-4, 5-12, 13-14, 15-22 with four items of two
    // bytes, and 23-24. The data below must follow the same layout.
    const QStringList binary{column("TIME", "MSB_INTEGER", 1, 4), column("VALUE", "IEEE_REAL", 5, 8),
                             column("COUNTS", "LSB_UNSIGNED_INTEGER", 13, 2),
                             column("SAMPLES", "MSB_INTEGER", 15, 8, "    ITEMS = 4\n    ITEM_BYTES = 2\n"),
                             column("NAME", "CHARACTER", 23, 2)};
    QByteArray data;
    for (int row = 0; row < 3; row++) {
      // The first row reads as 1, 1.5, 2 (low byte first), the items 1 to 4 and "AB". The row
      // number fills one hexadecimal digit, so this form works for up to nine rows.
      data += QByteArray::fromHex("0000000" + QByteArray::number(row + 1)) + QByteArray::fromHex("3ff8000000000000") +
              QByteArray::fromHex("0200") + QByteArray::fromHex("0001000200030004") + "AB";
    }
    write(target, "binary.txt", tableLabel("^DATA_TABLE = \"TABLE.TAB\"", "BINARY", 3, 24, binary).toLatin1() +
                                    "\n%%\n" + data);
    // The pointer starts at record 2, which skips the first of the three rows and leaves the two
    // that the label declares.
    write(target, "binary-offset.txt",
          tableLabel("^DATA_TABLE = (\"TABLE.TAB\", 2)", "BINARY", 2, 24, binary).toLatin1() + "\n%%\n" + data);
    write(target, "binary-attached.txt",
          pdsProduct(tableLabel("^DATA_TABLE = %DATA%", "BINARY", 3, 24, binary), 24, data));
    // The huge size also becomes the record length, while the columns still end at byte 24.
    write(target, "binary-huge-row-bytes.txt",
          tableLabel("^DATA_TABLE = \"TABLE.TAB\"", "BINARY", 3, 2147483647, binary).toLatin1() + "\n%%\n" + data);
  }
}

// Returns 2 for a wrong argument count; a seed that cannot be written ends the program with 1 from
// inside write.
int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS\n", argv[0]);
    return 2;
  }
  corpus = QString::fromLocal8Bit(argv[1]);
  qtSeeds();
  tiffSeeds();
  jp2Seeds();
  fitsSeeds();
  vicarSeeds();
  pdsSeeds();
  tableSeeds();
  return 0;
}
