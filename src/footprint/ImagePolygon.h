#ifndef ImagePolygon_h
#define ImagePolygon_h

#include <memory>
#include <string>
#include <vector>

#include "Blob.h"

namespace geos {
  namespace geom {
    class Coordinate;
    class MultiPolygon;
  }
}

namespace Tavi {
  class Cube;
  class FootprintGroundMap;

  /**
   * The ground footprint of a cube: a multipolygon of universal longitude
   * (x, 0 to 360) and latitude (y) in degrees, stored in the cube as the
   * blob "Footprint" of type "Polygon" whose bytes are the footprint's WKT
   * text. Reading the blob (Cube::read) fills it; Create computes it.
   *
   * Create walks clockwise around the edge of the valid area of the image
   * (or of a rectangle of it) in steps of the increments, testing positions
   * through the cube's ground map: through the camera with the emission and
   * incidence limits, or, for a map-projected cube, through its pixels,
   * where Null pixels have no ground. It refines each edge point by
   * bisection, converts the outline to the ground, runs it up the seam to
   * an enclosed pole, and cuts it at the 0/360 seam. A walk that fails may
   * be tried again with finer increments.
   *
   * Create moves the cube's camera (its image position and its shape
   * model): one cube's footprint is made by one thread at a time, and no
   * other thread uses that cube or its camera meanwhile. Callers that share
   * cubes across threads serialise footprint creation with a mutex of their
   * own. The ground map Create made stays with the footprint (for
   * validSampleDim and validLineDim) until the next Create or the end.
   */
  class ImagePolygon : public Blob {
    public:
      ImagePolygon();
      ImagePolygon(const ImagePolygon &) = delete;
      ImagePolygon &operator=(const ImagePolygon &) = delete;
      ~ImagePolygon() override;

      /**
       * The footprint of the cube's valid area, or of the rectangle of
       * sampleCount x lineCount from startSample, startLine (a count of 0
       * reaching the end of the cube), through the geometry of the band.
       */
      void Create(Cube &cube, int sampleIncrement = 1, int lineIncrement = 1, int startSample = 1,
                  int startLine = 1, int sampleCount = 0, int lineCount = 0, int band = 1,
                  bool increasePrecision = false);
      /**
       * The same through a geometry of the caller's, which must outlive the
       * footprint's use of it (validSampleDim and validLineDim ask it too).
       */
      void Create(FootprintGroundMap &groundMap, int sampleIncrement = 1, int lineIncrement = 1,
                  int startSample = 1, int startLine = 1, int sampleCount = 0, int lineCount = 0,
                  bool increasePrecision = false);

      //! The footprint, owned by this object; null until one is created or read.
      geos::geom::MultiPolygon *Polygons() const;

      void SetEmissionLimit(double emission);
      void SetIncidenceLimit(double incidence);
      //! Bisection steps of the edge refinement; 0 or less turns it off.
      void SetSubpixelSteps(int subpixelSteps);
      //! Walks a limb image over the target's ellipsoid rather than its elevation model.
      void UseEllipsoidOnLimb(bool ellipsoid);

      //! The increments in use: after Create, those the walk ended with.
      int SampleIncrement() const;
      int LineIncrement() const;

      /**
       * The width of the first image row with ground coordinates and the
       * height of the valid span of that row's leftmost valid column; 0 when
       * they cannot be found (always before a Create).
       */
      double validSampleDim();
      double validLineDim();

    protected:
      void ReadData(std::istream &is) override;
      void WriteInit() override;

      //! (b.x - a.x)^2 + (b.y - a.y)^2.
      static double DistanceSquared(const geos::geom::Coordinate *a,
                                    const geos::geom::Coordinate *b);
      /**
       * Runs an outline that circles a pole up the seam to the pole, along
       * it and back; crossings are the points before each jump of 180
       * degrees or more, in outline order.
       */
      void FixPolePoly(std::vector<geos::geom::Coordinate> *crossings);
      //! The footprint from the outline, cut at the 0/360 seam.
      void Fix360Poly();

      //! The ground outline the repairs work on, and the geometry they ask.
      std::vector<geos::geom::Coordinate> &outline();
      void useGroundMap(FootprintGroundMap *groundMap, int endSample, int endLine);

    private:
      void start(FootprintGroundMap &groundMap, int sampleIncrement, int lineIncrement,
                 int startSample, int startLine, int sampleCount, int lineCount,
                 bool increasePrecision);
      void initCube(int startSample, int startLine, int sampleCount, int lineCount);
      bool SetImage(double sample, double line);
      bool SetImage(const geos::geom::Coordinate &position);
      bool IsLimb();
      bool InsideImage(double sample, double line) const;
      bool InsideImage(const geos::geom::Coordinate &position) const;
      void MoveBackInsideImage(double &sample, double &line, double sampleStep, double lineStep) const;
      geos::geom::Coordinate FindFirstPoint();
      geos::geom::Coordinate FindNextPoint(const geos::geom::Coordinate &current,
                                           const geos::geom::Coordinate &previous, int depth = 0);
      geos::geom::Coordinate FindBestPoint(const geos::geom::Coordinate &current,
                                           const geos::geom::Coordinate &newPoint,
                                           const geos::geom::Coordinate &previous);
      geos::geom::Coordinate FixCornerSkip(const geos::geom::Coordinate &current,
                                           const geos::geom::Coordinate &newPoint);
      void WalkPoly();
      void FindSubpixel(std::vector<geos::geom::Coordinate> &points);
      void calcImageBorderCoordinates();

      //! The geometry of a cube's Create, owned; null for a geometry of the caller's.
      std::unique_ptr<FootprintGroundMap> m_cubeGroundMap;
      //! The geometry in use; not owned.
      FootprintGroundMap *m_groundMap;
      //! Positions are tested through the pixels (a map-projected image).
      bool m_projected;
      //! The outline in ground coordinates, closed.
      std::vector<geos::geom::Coordinate> m_points;
      std::unique_ptr<geos::geom::MultiPolygon> m_polygons;
      std::string m_text;

      std::unique_ptr<geos::geom::Coordinate> m_leftCoord;
      std::unique_ptr<geos::geom::Coordinate> m_rightCoord;
      std::unique_ptr<geos::geom::Coordinate> m_topCoord;
      std::unique_ptr<geos::geom::Coordinate> m_botCoord;

      int m_cubeStartSamp;
      int m_cubeStartLine;
      int m_cubeSamps;
      int m_cubeLines;
      int m_sampinc;
      int m_lineinc;

      double m_emission;
      double m_incidence;
      bool m_ellipsoid;
      int m_subpixelAccuracy;
  };
}

#endif
