#ifndef ShapeModel_h
#define ShapeModel_h

#include <memory>
#include <vector>

#include <QString>
#include <QVector>

#include "Distance.h"

namespace Tavi {
  class Latitude;
  class Longitude;
  class Pvl;
  class SurfacePoint;
  class Target;

  /**
   * The surface of a target body. A sensor hands it an observer position and
   * a look direction, both body-fixed and in kilometres; the model intersects
   * the ray with its surface, keeps the intersection as a surface point with
   * a normal, and answers the photometric angles there. The base gives the
   * ellipsoid intersection and the radial normal that several kinds fall
   * back on.
   *
   * A new intersection, or a cleared one, drops the normal: a normal always
   * belongs to the current intersection.
   */
  class ShapeModel {
    public:
      ShapeModel();
      explicit ShapeModel(Target *target);
      ShapeModel(Target *target, Pvl &label);
      virtual ~ShapeModel() = 0;

      ShapeModel(const ShapeModel &) = delete;
      ShapeModel &operator=(const ShapeModel &) = delete;

      virtual bool intersectSurface(std::vector<double> observerPos,
                                    std::vector<double> lookDirection) = 0;
      /**
       * intersectSurface of three doubles each, for callers that intersect
       * a ray per pixel: a shape whose intersection needs no vectors answers
       * it without making them; any other is handed the vectors its
       * intersectSurface takes. The same answer either way.
       */
      virtual bool intersectRay(const double observerPos[3], const double lookDirection[3]);
      virtual void calculateDefaultNormal() = 0;
      //! The neighbouring points are body-fixed, in kilometres, around the intersection.
      virtual void calculateLocalNormal(QVector<double *> neighborPoints) = 0;
      virtual void calculateSurfaceNormal() = 0;

      //! Angles in degrees; positions body-fixed, in kilometres.
      virtual double emissionAngle(const std::vector<double> &sB);
      virtual double incidenceAngle(const std::vector<double> &uB);
      virtual double phaseAngle(const std::vector<double> &sB, const std::vector<double> &uB);

      virtual Distance localRadius(const Latitude &lat, const Longitude &lon) = 0;
      virtual bool isDEM() const = 0;

      QString name() const;
      void setName(const QString &name);

      bool hasIntersection();
      bool hasNormal() const;
      bool hasEllipsoidIntersection();
      bool hasValidTarget() const;

      SurfacePoint *surfaceIntersection() const;
      void setSurfacePoint(const SurfacePoint &surfacePoint);
      void clearSurfacePoint();

      std::vector<double> normal();
      std::vector<Distance> targetRadii() const;
      //! The navigation state's resolution at the intersection, in metres per pixel for a camera.
      double resolution();

      void setHasIntersection(bool b);
      void setHasNormal(bool status);
      void setNormal(const std::vector<double> normal);
      void setNormal(const double a, const double b, const double c);

      //! The ray against the target's ellipsoid; the result is also the ellipsoid-intersection flag.
      bool intersectEllipsoid(const std::vector<double> observerPosRelativeToTarget,
                              const std::vector<double> &observerLookVectorToTarget);
      //! The radial direction from the body centre through the intersection.
      void calculateEllipsoidalSurfaceNormal();

    protected:
      //! intersectEllipsoid of arrays; a toolkit failure pending before it is raised after it.
      bool intersectEllipsoidRay(const double observerPos[3], const double lookDirection[3]);
      Target *target() const;
      //! The target's radii a, b, c in kilometres.
      void targetRadiiKilometers(double radii[3]) const;

      //! The angle in degrees between two unit vectors, safe against rounding past one.
      static double angleBetweenUnitVectors(const double first[3], const double second[3]);
      //! The angle in degrees between the normal (the default one if none is set) and a position.
      double angleFromNormalToward(const std::vector<double> &position);
      //! Vectors cross the shape's interface as three body-fixed coordinates.
      static void requireThreeCoordinates(const std::vector<double> &vector, const char *what);
      //! The unit vector from the surface point to a body-fixed position in kilometres.
      void unitVectorToward(const std::vector<double> &position, double unit[3]) const;

    private:
      bool m_hasEllipsoidIntersection;
      bool m_hasIntersection;
      bool m_hasNormal;
      std::vector<double> m_normal;
      QString m_name;
      std::unique_ptr<SurfacePoint> m_surfacePoint;
      Target *m_target;
  };
}

#endif
