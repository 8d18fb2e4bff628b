#ifndef GisTopology_h
#define GisTopology_h

#include <QString>

struct GEOSGeom_t;
struct GEOSPrepGeom_t;
struct GEOSCoordSeq_t;
struct GEOSWKTReader_t;
struct GEOSWKTWriter_t;
struct GEOSWKBReader_t;
struct GEOSWKBWriter_t;
struct GEOSContextHandle_HS;

namespace Tavi {
  /**
   * The one gateway between the library's GIS geometries (GisGeometry) and
   * GEOS's function interface in its reentrant form: it makes and finishes
   * one GEOS context, through which every call of the gateway, of
   * GisGeometry and of the resource strategies goes (context()), holds what
   * the context's two message handlers report, and four text codecs (WKT
   * and hexadecimal WKB, each read and written) made on first use in that
   * context. It converts text to geometries and back, prepares and clones
   * them, and gives back to GEOS whatever GEOS allocated; callers never
   * make or finish a context or call GEOS's deallocators themselves. GEOS's
   * global context (initGEOS) is never started: library code that called
   * GEOS's functions without the context would fail, and nothing else in
   * the process can change the handlers the gateway relies on.
   *
   * One context per topology object, not per thread: geometries and their
   * prepared forms travel between threads with the resources that hold
   * them, the codecs belong to the context that made them, and the
   * context lives exactly as long as the gateway (a finished context would
   * otherwise be left behind in each thread that used one). The price is
   * the contract the gateway always had: the context, the codecs and the
   * reports are used by one thread at a time, which callers ensure; a
   * caller that needs geometry work on several threads at once uses a
   * context of its own.
   *
   * GEOS reports through the handlers while one of its calls runs, and no
   * exception is thrown through GEOS's frames: a notice (GEOS says through
   * one, for instance, why a geometry is not valid) is kept as the last
   * notice and is not an error; an error is kept until the call that caused
   * it returns, and the gateway or the geometry that made the call then
   * raises it once, as a programmer error with GEOS's text cut to 1,023
   * characters (raiseReportedError).
   *
   * The instance is made on the first instance() and deleted by a post
   * routine of the Qt application object (or by dieAtExit), which finishes
   * its context; geometries still held then must not be used again.
   */
  class GisTopology {
    public:
      //! What a writer does with the geometry it converts.
      enum Disposition {
        ReleaseGeometry = 0,
        KeepGeometry = 1
      };

      static GisTopology *instance();
      static void dieAtExit();

      //! The GEOS context every GEOS call of the library's geometries goes through.
      GEOSContextHandle_HS *context() const;

      //! A new geometry of the caller's from well-known text.
      GEOSGeom_t *geomFromWKT(const QString &wkt);
      //! A new geometry of the caller's from hexadecimal well-known binary.
      GEOSGeom_t *geomFromWKB(const QString &wkb);
      QString wkt(const GEOSGeom_t *geom, const Disposition &disp = KeepGeometry);
      QString wkb(const GEOSGeom_t *geom, const Disposition &disp = KeepGeometry);

      //! A deep copy of the caller's; null for null.
      GEOSGeom_t *clone(const GEOSGeom_t *geom) const;
      //! The prepared form, of the caller's; the geometry must outlive it.
      GEOSPrepGeom_t *preparedGeometry(const GEOSGeom_t *geom) const;

      //! Each gives back what GEOS allocated; null is nothing to give back.
      void destroy(GEOSGeom_t *geom) const;
      void destroy(const GEOSGeom_t *geom) const;
      void destroy(const GEOSPrepGeom_t *ppgeom) const;
      void destroy(GEOSCoordSeq_t *sequence) const;
      void destroy(const char *geos_text) const;
      void destroy(const unsigned char *geos_buffer) const;

      /**
       * Raises the error GEOS reported since the last time, if it reported
       * one, and forgets it: each reported error is raised once.
       */
      void raiseReportedError() const;
      //! The text of the last notice GEOS gave; empty when it gave none.
      QString lastNotice() const;

    private:
      GisTopology();
      ~GisTopology();
      GisTopology(const GisTopology &) = delete;
      GisTopology &operator=(const GisTopology &) = delete;

      void geosInit();
      void geosFinish();

      GEOSWKTReader_t *wktReader();
      GEOSWKTWriter_t *wktWriter();
      GEOSWKBReader_t *wkbReader();
      GEOSWKBWriter_t *wkbWriter();

      static void notice(const char *message, void *userdata);
      static void error(const char *message, void *userdata);

      //! What the handlers keep between GEOS's report and the return of the call that made it.
      struct Reports {
        QString lastNotice;
        QString pendingError;
        bool errorPending = false;
      };

      GEOSContextHandle_HS *m_context;
      mutable Reports m_reports;
      GEOSWKTReader_t *m_WKTreader;
      GEOSWKTWriter_t *m_WKTwriter;
      GEOSWKBReader_t *m_WKBreader;
      GEOSWKBWriter_t *m_WKBwriter;

      static GisTopology *m_gisfactory;
  };
}

#endif
