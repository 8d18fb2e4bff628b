/*
 * Answers ray and ground-point queries on a shape of triangular plates stored in a NAIF DSK file.
 * Opening the file yields a shared descriptor with the handle, the first segment and its plate and
 * vertex counts, which the queries then pass to the toolkit. A ray query first finds the plate id
 * and the hit point, then reads that plate's vertices and joins them in an Intercept. The toolkit
 * records failures in an error state, which the checks among the calls turn into exceptions. The
 * free functions at the end test dimensions and print arrays.
 */
#include "NaifDskPlateModel.h"

#include <algorithm>

#include <QFile>
#include <QStringList>

#include "FileName.h"
#include "IException.h"
#include "IString.h"
#include "Intercept.h"
#include "Latitude.h"
#include "Longitude.h"
#include "NaifStatus.h"
#include "SurfacePoint.h"

namespace Tavi {
  // A handle of -1 means that no file is open, and the destructor then closes nothing.
  NaifDskPlateModel::NaifDskDescriptor::NaifDskDescriptor()
      : m_dskfile(), m_handle(-1), m_dladsc(), m_dskdsc(), m_plates(0), m_vertices(0) {
  }

  /*
   * A destructor cannot raise: a failure of the close stays pending in the
   * toolkit's error state, where the next check of it reports it.
   */
  NaifDskPlateModel::NaifDskDescriptor::~NaifDskDescriptor() {
    if (m_handle != -1) {
      dascls_c(m_handle);
    }
  }

  NaifDskPlateModel::NaifDskPlateModel() : m_dsk() {
  }

  NaifDskPlateModel::NaifDskPlateModel(const QString &dskfile) : m_dsk(openDsk(dskfile)) {
  }

  NaifDskPlateModel::~NaifDskPlateModel() {
  }

  std::shared_ptr<NaifDskPlateModel::NaifDskDescriptor> NaifDskPlateModel::openDsk(
      const QString &dskfile) {
    const FileName file(dskfile);
    if (!file.fileExists()) {
      throw IException(IException::UserError,
                       "NAIF DSK file [" + dskfile + "] does not exist.", TAVI_FILEINFO);
    }
    // Held by a shared pointer before the file is opened, so that an exception further down
    // destroys the descriptor and closes the file with it.
    std::shared_ptr<NaifDskDescriptor> dsk(new NaifDskDescriptor());
    dsk->m_dskfile = dskfile;
    NaifStatus::CheckErrors();
    SpiceInt handle = -1;
    dasopr_c(QFile::encodeName(file.expanded()).constData(), &handle);
    NaifStatus::CheckErrors();
    // Stored only after the check: a failed open leaves the -1 in place, and no close is tried on
    // it.
    dsk->m_handle = handle;

    SpiceBoolean found = SPICEFALSE;
    // Begins a forward search and takes the first segment; the later queries use this segment
    // alone.
    dlabfs_c(dsk->m_handle, &dsk->m_dladsc, &found);
    NaifStatus::CheckErrors();
    if (!found) {
      throw IException(IException::UserError, "No segments found in DSK file " + dskfile,
                       TAVI_FILEINFO);
    }
    dskgd_c(dsk->m_handle, &dsk->m_dladsc, &dsk->m_dskdsc);
    // The vertex count comes before the plate count in this call.
    dskz02_c(dsk->m_handle, &dsk->m_dladsc, &dsk->m_vertices, &dsk->m_plates);
    NaifStatus::CheckErrors();
    return dsk;
  }

  bool NaifDskPlateModel::isValid() const {
    return m_dsk != nullptr;
  }

  QString NaifDskPlateModel::filename() const {
    return isValid() ? m_dsk->m_dskfile : QString();
  }

  int NaifDskPlateModel::size() const {
    return numberPlates();
  }

  int NaifDskPlateModel::numberPlates() const {
    // Without an open file the count is 0, so callers can ask for it without checking first.
    return isValid() ? m_dsk->m_plates : 0;
  }

  int NaifDskPlateModel::numberVertices() const {
    return isValid() ? m_dsk->m_vertices : 0;
  }

  void NaifDskPlateModel::requireOpen() const {
    verify(isValid(), "NAIF DSK file not opened/valid!");
  }

  SurfacePoint *NaifDskPlateModel::point(const Latitude &lat, const Longitude &lon) const {
    verify(lat.isValid(), "Latitude parameter invalid in NaifDskPlateMode::point()");
    verify(lon.isValid(), "Longitude parameter invalid in NaifDskPlateMode::point()");
    requireOpen();
    // The toolkit wants longitude before latitude, in radians: latitude 30 and longitude 90
    // degrees become {1.5708, 0.5236}.
    SpiceDouble grid[1][2] = {{lon.positiveEast(Angle::Radians), lat.planetocentric(Angle::Radians)}};
    SpiceDouble spoint[1][3];
    SpiceInt plateId = 0;
    llgrid_pl02(m_dsk->m_handle, &m_dsk->m_dladsc, 1, grid, spoint, &plateId);
    NaifStatus::CheckErrors();
    NaifVertex vertex(3);
    std::copy(spoint[0], spoint[0] + 3, &vertex[0]);
    return makePoint(vertex);
  }

  // Returns null when the ray misses. Otherwise the caller owns the new intercept, which in turn
  // takes over the point and the plate created here.
  Intercept *NaifDskPlateModel::intercept(const NaifVertex &vertex, const NaifVector &raydir) const {
    NaifVertex xpoint;
    const int plateid = plateIdOfIntercept(vertex, raydir, xpoint);
    // Plate ids start at 1, which leaves 0 free to mean a miss.
    if (plateid == 0) {
      return nullptr;
    }
    return new Intercept(vertex, raydir, makePoint(xpoint), new TriangularPlate(plate(plateid), plateid));
  }

  bool NaifDskPlateModel::isPlateIdValid(const int plateid) const {
    // Both ends are included: with 12 plates, ids 1 and 12 pass while 0 and 13 fail. Without an
    // open file no id passes.
    return isValid() && plateid >= 1 && plateid <= numberPlates();
  }

  int NaifDskPlateModel::plateIdOfIntercept(const NaifVertex &vertex, const NaifVector &raydir,
                                            NaifVertex &xpoint) const {
    if (!validate(vertex) || !validate(raydir)) {
      // The cause names the argument at fault; when both have bad dimensions, it names the source
      // point.
      IException cause(IException::ProgrammerError,
                       validate(vertex) ? "Invalid/bad dimensions on ray direction vector"
                                        : "Invalid/bad dimensions on intercept source point",
                       TAVI_FILEINFO);
      throw IException(cause, IException::ProgrammerError,
                       "Invalid point source data to determine intercept", TAVI_FILEINFO);
    }
    requireOpen();
    NaifStatus::CheckErrors();
    SpiceInt plateid = 0;
    NaifVertex point(3);
    SpiceBoolean found = SPICEFALSE;
    dskx02_c(m_dsk->m_handle, &m_dsk->m_dladsc, &vertex[0], &raydir[0], &plateid, &point[0], &found);
    NaifStatus::CheckErrors();
    if (!found) {
      return 0;
    }
    // Assigned only on a hit, so a miss leaves the caller's point as it was.
    xpoint = point;
    return plateid;
  }

  NaifTriangle NaifDskPlateModel::plate(int plateid) const {
    requireOpen();
    if (!isPlateIdValid(plateid)) {
      throw IException(IException::ProgrammerError,
                       "Plateid = " + QString::number(plateid) + " is invalid", TAVI_FILEINFO);
    }
    SpiceInt count = 0;
    SpiceInt vertexIds[1][3];
    NaifStatus::CheckErrors();
    // Fetches one plate, starting at this id: the numbers of its three vertices, which the loop
    // then looks up one at a time.
    dskp02_c(m_dsk->m_handle, &m_dsk->m_dladsc, plateid, 1, &count, vertexIds);
    NaifTriangle triangle(3, 3);
    for (int v = 0; v < 3; ++v) {
      // Row v of the triangle is passed as a one-element array of 3-vectors, so the toolkit writes
      // the coordinates straight into the matrix, one vertex to a row.
      dskv02_c(m_dsk->m_handle, &m_dsk->m_dladsc, vertexIds[0][v], 1, &count,
               reinterpret_cast<SpiceDouble(*)[3]>(triangle[v]));
    }
    NaifStatus::CheckErrors();
    return triangle;
  }

  SurfacePoint *NaifDskPlateModel::makePoint(const NaifVertex &v) const {
    // Checked before the allocation, so a vector of the wrong size throws with nothing to release.
    // The caller owns the point returned.
    verify(validate(v), "Vertex/point invalid - not a 3 vector");
    SurfacePoint *point = new SurfacePoint();
    point->FromNaifArray(&v[0]);
    return point;
  }

  bool NaifDskPlateModel::verify(const bool &test, const QString &message,
                                 const ErrAction &errAct) const {
    if (!test && errAct == ThrowOnFailure) {
      throw IException(IException::ProgrammerError, message, TAVI_FILEINFO);
    }
    return test;
  }

  bool validate(const TNT::Array1D<double> &vec) {
    return vec.dim() == 3;
  }

  bool validate(const TNT::Array2D<double> &mat) {
    return mat.dim1() == 3 && mat.dim2() == 3;
  }

  QString toString(const TNT::Array1D<double> &array, int precision) {
    QStringList elements;
    for (int i = 0; i < array.dim(); ++i) {
      // Calls the overload for a single number, not this function again.
      elements << toString(array[i], precision);
    }
    return "( " + elements.join(", ") + " )";
  }

  QDebug operator<<(QDebug dbg, const TNT::Array1D<double> &tntArray) {
    // Restores the stream's spacing and quoting on return, so the settings changed here do not
    // affect what the caller prints next.
    QDebugStateSaver saver(dbg);
    dbg.nospace().noquote() << "\"" + toString(tntArray, 15) + "\"";
    return dbg;
  }

  QDebug operator<<(QDebug dbg, const TNT::Array2D<double> &tntMatrix) {
    QDebugStateSaver saver(dbg);
    QString text;
    // Builds one indented line of text for each row, with each value in its own quotes; a matrix
    // without rows prints as empty text.
    for (int row = 0; row < tntMatrix.dim1(); ++row) {
      text += "    ";
      for (int column = 0; column < tntMatrix.dim2(); ++column) {
        text += "\"" + toString(tntMatrix[row][column], 15) + "\"     ";
      }
      text += "\n";
    }
    dbg.nospace().noquote() << text;
    return dbg;
  }
}
