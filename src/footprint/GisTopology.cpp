#include "GisTopology.h"

#include <cstdarg>
#include <cstdio>

#include <QCoreApplication>
#include <QByteArray>

#include <geos_c.h>

#include "IException.h"

namespace Tavi {
  namespace {
    //! GEOS's messages are cut to this many characters.
    constexpr std::size_t MessageLength = 1023;

    /**
     * What the handlers keep between GEOS's report and the return of the
     * call that made it. Used by one thread at a time, as GEOS's global
     * context is.
     */
    struct Reports {
      QString lastNotice;
      QString pendingError;
      bool errorPending = false;
    };

    Reports &reports() {
      static Reports kept;
      return kept;
    }

    QString formatted(const char *fmt, va_list args) {
      char text[MessageLength + 1];
      std::vsnprintf(text, sizeof(text), fmt, args);
      return QString::fromLatin1(text);
    }

    IException programmerError(const QString &message) {
      return IException(IException::ProgrammerError, message, TAVI_FILEINFO);
    }
  }

  GisTopology *GisTopology::m_gisfactory = nullptr;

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
      : m_WKTreader(nullptr), m_WKTwriter(nullptr), m_WKBreader(nullptr), m_WKBwriter(nullptr) {
    geosInit();
  }

  GisTopology::~GisTopology() {
    if (m_WKTreader) {
      GEOSWKTReader_destroy(m_WKTreader);
      m_WKTreader = nullptr;
    }
    if (m_WKTwriter) {
      GEOSWKTWriter_destroy(m_WKTwriter);
      m_WKTwriter = nullptr;
    }
    if (m_WKBreader) {
      GEOSWKBReader_destroy(m_WKBreader);
      m_WKBreader = nullptr;
    }
    if (m_WKBwriter) {
      GEOSWKBWriter_destroy(m_WKBwriter);
      m_WKBwriter = nullptr;
    }
    geosFinish();
  }

  void GisTopology::geosInit() {
    initGEOS(notice, error);
  }

  void GisTopology::geosFinish() {
    finishGEOS();
  }

  GEOSGeom_t *GisTopology::geomFromWKT(const QString &wkt) {
    const QByteArray text = wkt.toLatin1();
    GEOSGeometry *geom = GEOSWKTReader_read(wktReader(), text.constData());
    if (!geom) {
      raiseReportedError();
      throw programmerError("Unable convert the given WKT string [" + wkt + "] to a GEOSGeometry");
    }
    return geom;
  }

  GEOSGeom_t *GisTopology::geomFromWKB(const QString &wkb) {
    const QByteArray text = wkb.toLatin1();
    GEOSGeometry *geom =
        GEOSWKBReader_readHEX(wkbReader(), reinterpret_cast<const unsigned char *>(text.constData()),
                              std::size_t(wkb.size()));
    if (!geom) {
      raiseReportedError();
      throw programmerError("Unable convert the given WKB string [" + wkb + "] to a GEOSGeometry");
    }
    return geom;
  }

  QString GisTopology::wkt(const GEOSGeom_t *geom, const Disposition &disp) {
    char *text = GEOSWKTWriter_write(wktWriter(), geom);
    const QString result = QString::fromLatin1(text ? text : "");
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
    unsigned char *buffer = GEOSWKBWriter_writeHEX(wkbWriter(), geom, &length);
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
    GEOSGeometry *copy = GEOSGeom_clone(geom);
    if (!copy) {
      raiseReportedError();
    }
    return copy;
  }

  GEOSPrepGeom_t *GisTopology::preparedGeometry(const GEOSGeom_t *geom) const {
    const GEOSPreparedGeometry *prepared = GEOSPrepare(geom);
    if (!prepared) {
      raiseReportedError();
      throw programmerError("Unable convert the given GEOSGeometry to a GEOSPreparedGeometry");
    }
    // GEOS hands prepared geometries out as constant; this one is the caller's to destroy.
    return const_cast<GEOSPreparedGeometry *>(prepared);
  }

  void GisTopology::destroy(GEOSGeom_t *geom) const {
    if (geom) {
      GEOSGeom_destroy(geom);
    }
  }

  void GisTopology::destroy(const GEOSGeom_t *geom) const {
    destroy(const_cast<GEOSGeometry *>(geom));
  }

  void GisTopology::destroy(const GEOSPrepGeom_t *ppgeom) const {
    if (ppgeom) {
      GEOSPreparedGeom_destroy(ppgeom);
    }
  }

  void GisTopology::destroy(GEOSCoordSeq_t *sequence) const {
    if (sequence) {
      GEOSCoordSeq_destroy(sequence);
    }
  }

  void GisTopology::destroy(const char *geos_text) const {
    if (geos_text) {
      GEOSFree(const_cast<char *>(geos_text));
    }
  }

  void GisTopology::destroy(const unsigned char *geos_buffer) const {
    if (geos_buffer) {
      GEOSFree(const_cast<unsigned char *>(geos_buffer));
    }
  }

  void GisTopology::raiseReportedError() const {
    Reports &kept = reports();
    if (kept.errorPending) {
      kept.errorPending = false;
      throw programmerError(kept.pendingError);
    }
  }

  QString GisTopology::lastNotice() const {
    return reports().lastNotice;
  }

  GEOSWKTReader_t *GisTopology::wktReader() {
    if (!m_WKTreader) {
      m_WKTreader = GEOSWKTReader_create();
    }
    return m_WKTreader;
  }

  GEOSWKTWriter_t *GisTopology::wktWriter() {
    if (!m_WKTwriter) {
      m_WKTwriter = GEOSWKTWriter_create();
    }
    return m_WKTwriter;
  }

  GEOSWKBReader_t *GisTopology::wkbReader() {
    if (!m_WKBreader) {
      m_WKBreader = GEOSWKBReader_create();
    }
    return m_WKBreader;
  }

  GEOSWKBWriter_t *GisTopology::wkbWriter() {
    if (!m_WKBwriter) {
      m_WKBwriter = GEOSWKBWriter_create();
    }
    return m_WKBwriter;
  }

  // GEOS calls the handlers from inside its own frames, so they only keep
  // what they are told; raising from here would unwind through GEOS.
  void GisTopology::notice(const char *fmt, ...) {
    va_list args;
    va_start(args, fmt);
    reports().lastNotice = formatted(fmt, args);
    va_end(args);
  }

  void GisTopology::error(const char *fmt, ...) {
    va_list args;
    va_start(args, fmt);
    Reports &kept = reports();
    kept.pendingError = formatted(fmt, args);
    kept.errorPending = true;
    va_end(args);
  }
}
