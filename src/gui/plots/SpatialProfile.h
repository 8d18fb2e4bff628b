#ifndef SpatialProfile_h
#define SpatialProfile_h

#include <memory>

#include <QPointF>
#include <QVector>

#include "Interpolator.h"
#include "PlotCurve.h"

namespace Tavi {
  class Cube;
  class Portal;
  class SurfacePoint;
  class UniversalGroundMap;

  /**
   * The DN profile of one band of a cube along a line, or across a rotated
   * rectangle (one average along the first edge per pixel step across the
   * width), sampled with one interpolator. Positions are cube samples and
   * lines with pixel centres at whole numbers. The x of a point is its
   * 1-based step number, or, in meters or kilometers, the great-circle
   * distance from the profile's start through the cube's ground map. A
   * position whose value is special gives no point (its step number is not
   * reused), so the numbering always tells where along the shape a point lies.
   *
   * The profile owns its one portal, of the interpolator's size, which every
   * position reuses; the cube and the ground map are the caller's. GUI thread.
   */
  class SpatialProfile {
    public:
      //! How a profile ended; anything but Complete tells the caller what to report.
      enum Outcome {
        Complete,
        //! The shape rounds to no pixel step: no profile.
        NoSteps,
        //! The start could not be put on the ground: no profile.
        StartNotProjected,
        //! A later point could not be put on the ground: the points before it.
        PointNotProjected
      };

      struct Result {
        QVector<QPointF> points;
        Outcome outcome = Complete;
        //! The position that failed to project.
        double sample = 0.0;
        double line = 0.0;
      };

      SpatialProfile(Cube &cube, int band, Interpolator::interpType type);
      ~SpatialProfile();

      //! The interpolated value at a position; special where the neighbourhood gives none.
      double value(double sample, double line);

      Result line(double s0, double l0, double s1, double l1, PlotCurve::Units xUnits,
                  UniversalGroundMap *groundMap);
      Result rotatedRectangle(double s0, double l0, double s1, double l1, double s3,
                              double l3, PlotCurve::Units xUnits, UniversalGroundMap *groundMap);

      //! The ground map's current point; an invalid point without a ground map.
      static SurfacePoint resultToSurfacePoint(UniversalGroundMap *groundMap);

    private:
      //! Puts the ground map on a position; false, with the failure noted in result, where it fails.
      static bool project(UniversalGroundMap *groundMap, double sample, double line,
                          Outcome failure, Result &result, SurfacePoint &point);

      Cube &m_cube;
      int m_band;
      Interpolator m_interpolator;
      std::unique_ptr<Portal> m_portal;
  };
}

#endif
