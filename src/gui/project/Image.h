#ifndef Image_h
#define Image_h

#include <memory>

#include <QObject>
#include <QString>
#include <QUuid>

#include "Angle.h"
#include "Distance.h"
#include "FileName.h"

class QMutex;
class QXmlStreamWriter;

namespace geos {
  namespace geom {
    class MultiPolygon;
  }
}

namespace Tavi {
  class Cube;
  class ImageDisplayProperties;
  class Project;
  class PvlObject;
  class XmlStackedHandlerReader;

  /**
   * A project's handle on one cube file: its name, a unique id, its
   * footprint, its display properties and nine camera statistics. The cube
   * itself is opened only on demand (read-only) and closed on request, so
   * that a project can hold thousands of images without as many open files.
   *
   * An image owns its cube, its footprint and its display properties; it
   * announces with cubeClosing() that its cube is about to go, so that views
   * borrowing the cube (cube DN views) close first. It has
   * no lock of its own: one thread uses it at a time (the image reader makes
   * images on pool threads and moves them to the thread that asked).
   */
  class Image : public QObject {
      Q_OBJECT

    public:
      //! Opens the cube and reads its statistics and stored footprint; the cube stays open.
      Image(QString imageFileName, QObject *parent = nullptr);
      //! Adopts an open cube, which the image owns from now on.
      Image(Cube *imageCube, QObject *parent = nullptr);
      //! Reads itself from the image element the reader stands at; files resolve against imageFolder.
      Image(FileName imageFolder, XmlStackedHandlerReader *xmlReader, QObject *parent = nullptr);
      ~Image() override;

      Cube *cube();
      void closeCube();

      ImageDisplayProperties *displayProperties();
      const ImageDisplayProperties *displayProperties() const;
      QString fileName() const;
      geos::geom::MultiPolygon *footprint();
      const geos::geom::MultiPolygon *footprint() const;
      //! The id without braces.
      QString id() const;
      void setId(QString id);

      //! Reads or computes the footprint when none is held; whether one is held afterwards.
      bool initFootprint(QMutex *cameraMutex);
      //! Whether a footprint is held or the open cube's label announces one; never opens the cube.
      bool isFootprintable() const;

      double aspectRatio() const;
      double resolution() const;
      Angle emissionAngle() const;
      Angle incidenceAngle() const;
      double lineResolution() const;
      Distance localRadius() const;
      Angle northAzimuth() const;
      Angle phaseAngle() const;
      double sampleResolution() const;

      PvlObject toPvl() const;
      void fromPvl(const PvlObject &object);

      void save(QXmlStreamWriter &stream, const Project *project, FileName newProjectRoot) const;
      //! Copies the image's files into the same list folder below another project root.
      void copyToNewProjectRoot(const Project *project, FileName newProjectRoot);
      //! Removes the external label, the DN file beside it and then the folder when it is empty.
      void deleteFromDisk();

    signals:
      //! The open cube is about to be closed or deleted; views showing it let it go first.
      void cubeClosing(Image *image);

    public slots:
      void updateFileName(Project *project);

    private:
      class XmlHandler;

      void initCameraStats();
      void initQuickFootprint();
      std::unique_ptr<geos::geom::MultiPolygon> createFootprint(QMutex *cameraMutex);
      //! Display properties for the file name, made when none exist yet.
      void makeDefaultDisplayProperties();

      std::unique_ptr<Cube> m_cube;
      ImageDisplayProperties *m_displayProperties;
      QString m_fileName;
      std::unique_ptr<geos::geom::MultiPolygon> m_footprint;
      std::unique_ptr<QUuid> m_id;

      double m_aspectRatio;
      double m_resolution;
      Angle m_emissionAngle;
      Angle m_incidenceAngle;
      double m_lineResolution;
      Distance m_localRadius;
      Angle m_northAzimuth;
      Angle m_phaseAngle;
      double m_sampleResolution;

      std::unique_ptr<XmlHandler> m_xmlHandler;
  };
}

#endif
