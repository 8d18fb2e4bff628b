#ifndef NaifDskPlateModel_h
#define NaifDskPlateModel_h

#include <memory>

#include <QDebug>
#include <QString>

#include "NaifDsk.h"
#include "TriangularPlate.h"

namespace Tavi {
  class Intercept;
  class Latitude;
  class Longitude;
  class SurfacePoint;

  /**
   * Read access to a body's triangular plate model in a DSK file: the
   * plate and vertex counts, one plate's vertices, the plate a ray hits and
   * where, and the surface under a ground position, all from the file's
   * first segment through the navigation toolkit. Copies share the open
   * file, which is closed when the last of them goes.
   */
  class NaifDskPlateModel {
    public:
      //! How a failed check reports itself.
      enum ErrAction {
        ThrowOnFailure = 0,
        ReturnResult = 1
      };

      NaifDskPlateModel();
      explicit NaifDskPlateModel(const QString &dskfile);
      virtual ~NaifDskPlateModel();

      bool isValid() const;
      QString filename() const;

      int size() const;
      int numberPlates() const;
      int numberVertices() const;

      SurfacePoint *point(const Latitude &lat, const Longitude &lon) const;
      Intercept *intercept(const NaifVertex &vertex, const NaifVector &raydir) const;

      bool isPlateIdValid(const int plateid) const;
      int plateIdOfIntercept(const NaifVertex &vertex, const NaifVector &raydir,
                             NaifVertex &xpoint) const;
      NaifTriangle plate(int plateid) const;

    protected:
      SurfacePoint *makePoint(const NaifVertex &v) const;
      bool verify(const bool &test, const QString &message,
                  const ErrAction &errAct = ThrowOnFailure) const;

    private:
      //! An open DSK file and the descriptors of its first segment.
      class NaifDskDescriptor {
        public:
          NaifDskDescriptor();
          ~NaifDskDescriptor();

          NaifDskDescriptor(const NaifDskDescriptor &) = delete;
          NaifDskDescriptor &operator=(const NaifDskDescriptor &) = delete;

          QString m_dskfile;
          SpiceInt m_handle;
          SpiceDLADescr m_dladsc;
          SpiceDSKDescr m_dskdsc;
          SpiceInt m_plates;
          SpiceInt m_vertices;
      };

      static std::shared_ptr<NaifDskDescriptor> openDsk(const QString &dskfile);
      void requireOpen() const;

      std::shared_ptr<NaifDskDescriptor> m_dsk;
  };

  //! Whether the array has exactly three elements.
  bool validate(const TNT::Array1D<double> &vec);
  //! Whether the array is exactly three by three.
  bool validate(const TNT::Array2D<double> &mat);
  //! "( a, b, c )" with each element at the precision.
  QString toString(const TNT::Array1D<double> &array, int precision);

  QDebug operator<<(QDebug dbg, const TNT::Array1D<double> &tntArray);
  QDebug operator<<(QDebug dbg, const TNT::Array2D<double> &tntMatrix);
}

#endif
