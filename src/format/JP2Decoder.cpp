/*
 * Opens a JP2 file, decodes it through OpenJPEG into a strip of rows held in memory, and copies
 * lines out of that strip as 8-bit or 16-bit samples. OpenFile comes first: it checks the
 * signature box, builds a Strips from the file header, and refuses depths and component layouts
 * that Read can't serve. A Read then asks nextLine to have the wanted row in the strip, copies
 * that row for each band and moves p_nextLine on. The strip's bounds and p_nextLine are the state
 * that ties these steps together, and p_strips being set is what marks the decoder as open.
 */
#include "JP2Decoder.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>

#include <QFile>

#include "FileName.h"
#include "IException.h"
#include "OpenJpegSession.h"

namespace Tavi {
  namespace {
    //! Strips start on multiples of this many rows, the height of a code-block.
    const int stripRowMultiple = 64;

    //! The twelve bytes every JP2 file begins with: its signature box.
    const char jp2Signature[12] = {0, 0, 0, 12, 'j', 'P', ' ', ' ', '\r', '\n', '\x87', '\n'};

    bool hasJp2Signature(const QString &path) {
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly)) {
        return false;
      }
      // A file shorter than the signature yields fewer bytes, so the size is compared before
      // memcmp reads all twelve.
      const QByteArray start = file.read(sizeof(jp2Signature));
      return start.size() == int(sizeof(jp2Signature)) &&
             std::memcmp(start.constData(), jp2Signature, sizeof(jp2Signature)) == 0;
    }

    QString invalidContent(const QString &file) {
      return "Unable to open the decoder because the source file "
             "does not have valid JP2 format content [" +
             file + "]";
    }
  }


  /**
   * The codec, the file stream and the decoded image of an open file, and
   * the strip of rows the image holds now. A file of one tile is decoded
   * strip after strip by one codec; a file of several tiles by a codec made
   * afresh for each row of tiles.
   */
  class JP2Decoder::Strips {
    public:
      Strips(const QByteArray &path, qint64 stripBytes, JP2Error &error)
          : m_path(path), m_stripBytes(stripBytes), m_error(error) {
        try {
          open();
          planStrips();
        }
        catch (...) {
          // The destructor of a Strips whose constructor throws does not run, so whatever open()
          // had made is released here before the exception goes on.
          m_opj.release();
          throw;
        }
      }

      opj_image_t &image() const {
        return *m_opj.image;
      }

      //! Decodes the strip that begins at the row (component rows, from 0).
      void decodeFrom(int row) {
        const int end = stripEnd(row);
        // The first strip uses the session the constructor opened; later tile rows need a new one.
        // Reopening replaces the image, so references from image() and pointers from row() must
        // not be kept across a call.
        if (m_tiled && m_decodedAny) {
          m_opj.release();
          open();
        }
        // The area is given on the image's reference grid, the rows count from the image's top,
        // hence the added origin: with m_y0 at 10, rows 64 to 128 are selected as 74 to 138. The
        // end is exclusive.
        if (m_byStrips &&
            !opj_set_decode_area(m_opj.codec, m_opj.image, m_x0, m_y0 + row, m_x1, m_y0 + end)) {
          m_error.raise("Unable to select rows [" + QString::number(row) + "] to [" +
                        QString::number(end) + "] of the JPEG 2000 file");
        }
        if (!opj_decode(m_opj.codec, m_opj.stream, m_opj.image)) {
          m_error.raise("Unable to decode the JPEG 2000 file [" + QString(m_path) + "]");
        }
        m_decodedAny = true;
        m_first = row;
        m_end = end;
      }

      bool holds(int row) const {
        return m_decodedAny && row >= m_first && row < m_end;
      }

      const OPJ_INT32 *row(int component, int row) const {
        // The decoded data begins at m_first, not at the image's top: in a strip from row 64, row
        // 70 lies 6 widths in. The row must satisfy holds(), as nothing is checked here.
        const opj_image_comp_t &comp = m_opj.image->comps[component];
        return comp.data + std::ptrdiff_t(row - m_first) * comp.w;
      }

      int resolutionLevels() const {
        return m_resolutionLevels;
      }

      int width() const {
        return m_width;
      }

      int height() const {
        return m_height;
      }

    private:
      void open() {
        m_opj.stream = opj_stream_create_default_file_stream(m_path.constData(), OPJ_TRUE);
        if (!m_opj.stream) {
          throw IException(IException::UserError, invalidContent(QString(m_path)),
                           TAVI_FILEINFO);
        }
        m_opj.codec = opj_create_decompress(OPJ_CODEC_JP2);
        // The error object is attached before setup and header reading, so it is in place when
        // those calls fail.
        m_opj.reportTo(m_error);
        opj_dparameters_t parameters;
        opj_set_default_decoder_parameters(&parameters);
        // A file cut short must fail, not decode its missing part as zeros.
        if (!opj_setup_decoder(m_opj.codec, &parameters) ||
            !opj_decoder_set_strict_mode(m_opj.codec, OPJ_TRUE) ||
            !opj_read_header(m_opj.stream, m_opj.codec, &m_opj.image)) {
          m_error.raise(invalidContent(QString(m_path)));
        }
      }

      /**
       * One tile: strips of a whole number of code-block heights within the
       * budget. Several tiles: one row of tiles per strip, so each tile is
       * decoded once. Subsampled components are decoded whole.
       */
      void planStrips() {
        // OpenJPEG allocates this description for the caller; it is freed below once the tile
        // layout has been copied out.
        opj_codestream_info_v2_t *info = opj_get_cstr_info(m_opj.codec);
        const opj_image_comp_t &comp = m_opj.image->comps[0];
        // Decoding an area shrinks the image to it, so the whole is kept here.
        m_x0 = int(m_opj.image->x0);
        m_y0 = int(m_opj.image->y0);
        m_x1 = int(m_opj.image->x1);
        m_width = int(comp.w);
        m_height = int(comp.h);
        // A starting bound that the loop lowers to the smallest count among the components: 6, 6
        // and 5 give 5.
        m_resolutionLevels = 33;
        for (OPJ_UINT32 c = 0; c < info->nbcomps; c++) {
          m_resolutionLevels = std::min(
              m_resolutionLevels, int(info->m_default_tile_info.tccp_info[c].numresolutions));
        }
        m_tiled = info->tw * info->th > 1;
        // The tile grid may begin above the image, so this is zero or negative when counted from
        // the image's first row.
        m_tileOrigin = int(info->ty0) - int(m_opj.image->y0);
        m_tileHeight = int(info->tdy);
        opj_destroy_cstr_info(&info);

        // Strip rows are component rows while a decode area is in grid units; the two agree at a
        // spacing of 1.
        m_byStrips = comp.dx == 1 && comp.dy == 1;
        const qint64 rowBytes = qint64(comp.w) * m_opj.image->numcomps * sizeof(OPJ_INT32);
        // Three components 10000 wide take 120000 bytes a row, so 16 MiB holds 139 rows, cut to
        // 128. If fewer than 64 rows fit, the strip still has 64 and exceeds the budget.
        const qint64 rows = std::max<qint64>(m_stripBytes / std::max<qint64>(rowBytes, 1), 1);
        m_stripRows = int(std::max<qint64>(rows / stripRowMultiple, 1) * stripRowMultiple);
      }

      int stripEnd(int row) const {
        const int height = m_height;
        if (!m_byStrips) {
          return height;
        }
        if (m_tiled) {
          // With an origin of -100 and tiles 256 high, row 0 is in tile row 0 and the strip ends
          // at 156; row 156 then starts tile row 1, which ends at 412.
          const int tileRow = (row - m_tileOrigin) / m_tileHeight;
          return std::min(height, m_tileOrigin + (tileRow + 1) * m_tileHeight);
        }
        return std::min(height, row + m_stripRows);
      }

      QByteArray m_path;
      qint64 m_stripBytes;
      // Held by reference, so the error object must outlive the Strips; both users declare it
      // first.
      JP2Error &m_error;
      OpenJpegSession m_opj;
      bool m_tiled = false;
      bool m_byStrips = true;
      bool m_decodedAny = false;
      int m_x0 = 0;
      int m_y0 = 0;
      int m_x1 = 0;
      int m_width = 0;
      int m_height = 0;
      int m_tileOrigin = 0;
      int m_tileHeight = 1;
      int m_stripRows = stripRowMultiple;
      int m_resolutionLevels = 1;
      // The held rows run from m_first up to, but not including, m_end.
      int m_first = 0;
      int m_end = 0;
  };


  JP2Decoder::JP2Decoder(const QString &jp2file, qint64 stripBytes)
      : p_jp2File(jp2file), p_stripBytes(stripBytes), p_resolutionLevel(1), p_numSamples(0), p_numLines(0),
        p_numBands(0), p_pixelBits(0), p_pixelBytes(0), p_signedData(false),
        p_highestResLevel(0), p_nextLine(0) {
  }


  // Defined here because destroying p_strips needs the complete Strips type.
  JP2Decoder::~JP2Decoder() {
  }


  void JP2Decoder::OpenFile() {
    if (p_strips) {
      return;
    }
    const QString path = FileName(p_jp2File).expanded();
    if (!hasJp2Signature(path)) {
      throw IException(IException::UserError, invalidContent(p_jp2File), TAVI_FILEINFO);
    }
    std::unique_ptr<Strips> strips(new Strips(path.toLocal8Bit(), p_stripBytes, p_error));
    const opj_image_t &image = strips->image();
    const opj_image_comp_t &first = image.comps[0];
    p_numBands = int(image.numcomps);
    p_pixelBits = int(first.prec);
    // Rounds up to whole bytes: 8 bits give 1, 12 bits give 2. A depth of 20 gives 3, becomes 4
    // and is refused below.
    p_pixelBytes = (p_pixelBits + 7) / 8;
    if (p_pixelBytes == 3) {
      p_pixelBytes = 4;
    }
    if (p_pixelBits > 16 || p_pixelBytes > 2) {
      throw IException(IException::UserError,
                       "The source file has unsupported pixel type [" + p_jp2File + "]",
                       TAVI_FILEINFO);
    }
    p_signedData = first.sgnd != 0;
    // Ownership passes before checkComponents because that method looks at the image through
    // p_strips. The depth check above fails while the new strips are still local, leaving the
    // decoder closed.
    p_strips = std::move(strips);
    checkComponents();
    p_highestResLevel = p_strips->resolutionLevels();
    SetResolutionAndRegion();
  }


  void JP2Decoder::SetResolutionAndRegion() {
    checkOpen();
    p_numSamples = p_strips->width();
    p_numLines = p_strips->height();
    p_nextLine = 0;
  }


  void JP2Decoder::checkComponents() {
    const opj_image_t &image = p_strips->image();
    const opj_image_comp_t &first = image.comps[0];
    for (OPJ_UINT32 c = 1; c < image.numcomps; c++) {
      const opj_image_comp_t &other = image.comps[c];
      if (other.w != first.w || other.h != first.h || other.x0 != first.x0 ||
          other.y0 != first.y0 || other.dx != first.dx || other.dy != first.dy ||
          other.prec != first.prec || other.sgnd != first.sgnd) {
        // Closes the decoder, so a later Read stops in checkOpen. The references above are
        // dangling from here on.
        p_strips.reset();
        throw IException(IException::UserError,
                         "The source file does not have bands with matching characteristics",
                         TAVI_FILEINFO);
      }
    }
  }


  void JP2Decoder::checkOpen() const {
    if (!p_strips) {
      throw IException(IException::ProgrammerError,
                       "The JPEG 2000 file [" + p_jp2File + "] has not been opened",
                       TAVI_FILEINFO);
    }
  }


  void JP2Decoder::nextLine() {
    checkOpen();
    if (p_nextLine >= p_numLines) {
      throw IException(IException::ProgrammerError,
                       "All [" + QString::number(p_numLines) + "] lines of [" + p_jp2File +
                           "] have been read",
                       TAVI_FILEINFO);
    }
    // Lines are asked for in order, so a new strip begins exactly where the last one ended.
    // p_nextLine is left for readLine to advance after copying.
    if (!p_strips->holds(p_nextLine)) {
      p_strips->decodeFrom(p_nextLine);
    }
  }


  template <typename Sample>
  void JP2Decoder::readLine(Sample **inbuf) {
    if (int(sizeof(Sample)) != p_pixelBytes) {
      throw IException(IException::ProgrammerError,
                       "The samples of [" + p_jp2File + "] are read with [" +
                           QString::number(p_pixelBytes) + "] bytes each",
                       TAVI_FILEINFO);
    }
    nextLine();
    for (int band = 0; band < p_numBands; band++) {
      const OPJ_INT32 *decoded = p_strips->row(band, p_nextLine);
      Sample *line = inbuf[band];
      for (int s = 0; s < p_numSamples; s++) {
        // The cast keeps the low bits: an unsigned 40000 arrives in a short as -25536, and a
        // signed -1 in an unsigned char as 255. Callers need IsSigned to interpret them.
        line[s] = Sample(decoded[s]);
      }
    }
    p_nextLine++;
  }


  void JP2Decoder::Read(unsigned char **inbuf) {
    readLine(inbuf);
  }


  void JP2Decoder::Read(short **inbuf) {
    readLine(inbuf);
  }


  // Reads the header without decoding samples, so a file can pass here and still be refused by
  // OpenFile for its depth or unequal bands.
  bool JP2Decoder::IsJP2(QString jp2file) {
    const QString path = FileName(jp2file).expanded();
    if (!hasJp2Signature(path)) {
      return false;
    }
    try {
      JP2Error error;
      Strips strips(path.toLocal8Bit(), defaultStripBytes, error);
      return true;
    }
    catch (IException &) {
      return false;
    }
  }
}
