/*
 * Runs the GEOS calls that turn text into geometries and back and that copy, prepare and free
 * them, all on one context owned by a single shared object. While a call runs, the two handlers
 * store GEOS's text in m_reports; when the call gives back null, the method asks
 * raiseReportedError to throw the stored error. Reading and preparing throw a general message if
 * GEOS reported nothing, whereas cloning then returns null and writing an empty string. The
 * readers and writers are made on first use and must be destroyed before the context.
 */
#include "GisTopology.h"

#include <cstring>

#include <QCoreApplication>
#include <QByteArray>

#include <geos_c.h>

#include "GeometryNesting.h"
#include "IException.h"

namespace Tavi {
  namespace {
    //! GEOS's messages are cut to this many characters.
    constexpr std::size_t MessageLength = 1023;

    //! GEOS's message, cut to MessageLength characters.
    QString cut(const char *message) {
      if (!message) {
        return QString();
      }
      // strnlen stops at the limit, so a text of 1,500 bytes keeps its first 1,023 and a shorter
      // one is taken whole.
      return QString::fromLatin1(message, int(strnlen(message, MessageLength)));
    }

    IException programmerError(const QString &message) {
      return IException(IException::ProgrammerError, message, TAVI_FILEINFO);
    }
  }

  GisTopology *GisTopology::m_gisfactory = nullptr;

  // A constructor that throws leaves m_gisfactory null, so the next call tries again. After
  // dieAtExit a call makes a new object with a new context and registers the routine anew.
  GisTopology *GisTopology::instance() {
    if (!m_gisfactory) {
      m_gisfactory = new GisTopology();
      qAddPostRoutine(dieAtExit);
    }
    return m_gisfactory;
  }

  void GisTopology::dieAtExit() {
    if (m_gisfactory) {
      // Called directly, the routine must not run a second time later on.
      qRemovePostRoutine(dieAtExit);
      delete m_gisfactory;
    }
    m_gisfactory = nullptr;
  }

  GisTopology::GisTopology()
      : m_context(nullptr), m_reports(), m_WKTreader(nullptr), m_WKTwriter(nullptr),
        m_WKBreader(nullptr), m_WKBwriter(nullptr) {
    geosInit();
  }

  GisTopology::~GisTopology() {
    // Each codec is destroyed through m_context, so all four go before geosFinish; one that was
    // never asked for is still null and is passed over.
    if (m_WKTreader) {
      GEOSWKTReader_destroy_r(m_context, m_WKTreader);
      m_WKTreader = nullptr;
    }
    if (m_WKTwriter) {
      GEOSWKTWriter_destroy_r(m_context, m_WKTwriter);
      m_WKTwriter = nullptr;
    }
    if (m_WKBreader) {
      GEOSWKBReader_destroy_r(m_context, m_WKBreader);
      m_WKBreader = nullptr;
    }
    if (m_WKBwriter) {
      GEOSWKBWriter_destroy_r(m_context, m_WKBwriter);
      m_WKBwriter = nullptr;
    }
    geosFinish();
  }

  void GisTopology::geosInit() {
    m_context = GEOS_init_r();
    if (!m_context) {
      throw programmerError("Unable to start a GEOS context");
    }
    // GEOS keeps the address of m_reports and hands it back as userdata, so this object must stay
    // where it is while the context lives.
    GEOSContext_setNoticeMessageHandler_r(m_context, notice, &m_reports);
    GEOSContext_setErrorMessageHandler_r(m_context, error, &m_reports);
  }

  void GisTopology::geosFinish() {
    if (m_context) {
      GEOS_finish_r(m_context);
      m_context = nullptr;
    }
  }

  GEOSContextHandle_t GisTopology::context() const {
    return m_context;
  }

  GEOSGeom_t *GisTopology::geomFromWKT(const QString &wkt) {
    const QByteArray text = wkt.toLatin1();
    GeometryNesting::checkText(text.toStdString(), "WKT string");
    GEOSGeometry *geom = GEOSWKTReader_read_r(m_context, wktReader(), text.constData());
    if (!geom) {
      // GEOS's own message takes precedence: the general one below is reached only when no error
      // is pending.
      raiseReportedError();
      throw programmerError("Unable convert the given WKT string [" + wkt + "] to a GEOSGeometry");
    }
    return geom;
  }

  GEOSGeom_t *GisTopology::geomFromWKB(const QString &wkb) {
    const QByteArray text = wkb.toLatin1();
    GeometryNesting::checkHex(text.toStdString(), "WKB string");
    // The digits are passed with their count, two for each byte: a plain two-dimensional point has
    // 1 + 4 + 16 = 21 bytes, so 42 digits.
    GEOSGeometry *geom = GEOSWKBReader_readHEX_r(
        m_context, wkbReader(), reinterpret_cast<const unsigned char *>(text.constData()),
        std::size_t(wkb.size()));
    if (!geom) {
      raiseReportedError();
      throw programmerError("Unable convert the given WKB string [" + wkb + "] to a GEOSGeometry");
    }
    return geom;
  }

  QString GisTopology::wkt(const GEOSGeom_t *geom, const Disposition &disp) {
    char *text = GEOSWKTWriter_write_r(m_context, wktWriter(), geom);
    const QString result = QString::fromLatin1(text ? text : "");
    // The geometry is released whether or not the writing succeeded, and before an error can be
    // thrown, so a caller who passed ReleaseGeometry has nothing left to free on either path.
    if (disp == ReleaseGeometry) {
      destroy(geom);
    }
    destroy(text);
    if (!text) {
      raiseReportedError();
    }
    return result;
  }

  QString GisTopology::wkb(const GEOSGeom_t *geom, const Disposition &disp) {
    std::size_t length = 0;
    unsigned char *buffer = GEOSWKBWriter_writeHEX_r(m_context, wkbWriter(), geom, &length);
    // The digits are copied by the length the writer reported, not up to a terminating null, and
    // before the buffer is freed.
    const QString result =
        buffer ? QString::fromLatin1(reinterpret_cast<const char *>(buffer), int(length)) : QString();
    if (disp == ReleaseGeometry) {
      destroy(geom);
    }
    destroy(buffer);
    if (!buffer) {
      raiseReportedError();
    }
    return result;
  }

  GEOSGeom_t *GisTopology::clone(const GEOSGeom_t *geom) const {
    if (!geom) {
      return nullptr;
    }
    GEOSGeometry *copy = GEOSGeom_clone_r(m_context, geom);
    if (!copy) {
      raiseReportedError();
    }
    return copy;
  }

  GEOSPrepGeom_t *GisTopology::preparedGeometry(const GEOSGeom_t *geom) const {
    const GEOSPreparedGeometry *prepared = GEOSPrepare_r(m_context, geom);
    if (!prepared) {
      raiseReportedError();
      throw programmerError("Unable convert the given GEOSGeometry to a GEOSPreparedGeometry");
    }
    // GEOS hands prepared geometries out as constant; this one is the caller's to destroy.
    return const_cast<GEOSPreparedGeometry *>(prepared);
  }

  void GisTopology::destroy(GEOSGeom_t *geom) const {
    if (geom) {
      GEOSGeom_destroy_r(m_context, geom);
    }
  }

  void GisTopology::destroy(const GEOSGeom_t *geom) const {
    destroy(const_cast<GEOSGeometry *>(geom));
  }

  void GisTopology::destroy(const GEOSPrepGeom_t *ppgeom) const {
    if (ppgeom) {
      GEOSPreparedGeom_destroy_r(m_context, ppgeom);
    }
  }

  void GisTopology::destroy(GEOSCoordSeq_t *sequence) const {
    if (sequence) {
      GEOSCoordSeq_destroy_r(m_context, sequence);
    }
  }

  void GisTopology::destroy(const char *geos_text) const {
    if (geos_text) {
      GEOSFree_r(m_context, const_cast<char *>(geos_text));
    }
  }

  void GisTopology::destroy(const unsigned char *geos_buffer) const {
    if (geos_buffer) {
      GEOSFree_r(m_context, const_cast<unsigned char *>(geos_buffer));
    }
  }

  void GisTopology::raiseReportedError() const {
    Reports &kept = m_reports;
    // The flag is cleared before the throw, so the same error cannot be raised twice. m_reports is
    // mutable because const methods such as clone end up here.
    if (kept.errorPending) {
      kept.errorPending = false;
      throw programmerError(kept.pendingError);
    }
  }

  QString GisTopology::lastNotice() const {
    return m_reports.lastNotice;
  }

  // A reader that could not be created leaves the member null, so the next call tries again; the
  // other three work alike.
  GEOSWKTReader_t *GisTopology::wktReader() {
    if (!m_WKTreader) {
      m_WKTreader = GEOSWKTReader_create_r(m_context);
    }
    return m_WKTreader;
  }

  GEOSWKTWriter_t *GisTopology::wktWriter() {
    if (!m_WKTwriter) {
      m_WKTwriter = GEOSWKTWriter_create_r(m_context);
    }
    return m_WKTwriter;
  }

  GEOSWKBReader_t *GisTopology::wkbReader() {
    if (!m_WKBreader) {
      m_WKBreader = GEOSWKBReader_create_r(m_context);
    }
    return m_WKBreader;
  }

  GEOSWKBWriter_t *GisTopology::wkbWriter() {
    if (!m_WKBwriter) {
      m_WKBwriter = GEOSWKBWriter_create_r(m_context);
    }
    return m_WKBwriter;
  }

  // GEOS calls the handlers from inside its own frames, so they only keep
  // what they are told; raising from here would unwind through GEOS.
  void GisTopology::notice(const char *message, void *userdata) {
    static_cast<Reports *>(userdata)->lastNotice = cut(message);
  }

  // Only the latest error is kept: a second one reported before the first is raised replaces its
  // text.
  void GisTopology::error(const char *message, void *userdata) {
    Reports &kept = *static_cast<Reports *>(userdata);
    kept.pendingError = cut(message);
    kept.errorPending = true;
  }
}
