#ifndef ProcessPolygons_h
#define ProcessPolygons_h

#include <memory>
#include <vector>

#include <QString>

#include "Process.h"

namespace geos {
  namespace geom {
    class Polygon;
  }
}

namespace Tavi {
  class Brick;
  class CubeAttributeOutput;

  /**
   * Turns polygons in output pixel coordinates, each carrying one value per
   * band, into two images: an average cube holding at every pixel the
   * running mean of the valid values of the polygons that covered it, and a
   * count cube holding how many valid values made that mean. A special value
   * replaces the average (a Null one only a Null or special average) and
   * leaves the count, so the order of the calls matters.
   *
   * A pixel is covered when the polygon contains its centre (the default)
   * or, with the square test, when the polygon meets the pixel's square.
   * Invalid polygons are despiked first; what despiking cannot make one
   * polygon, and what lies outside the image, is skipped without a word.
   * The geometry is GEOS's, through the footprint toolbox's one factory.
   *
   * Each Rasterize reads the cubes' pixels under the polygon's envelope at
   * once, folds the polygon into them and writes back only the pixels it
   * covered, before it returns; nothing is held between polygons but the
   * cubes, the image boundary and the two one-pixel bricks. The drivers
   * share the geometry factory and rewrite the pixels they hit, so
   * rasterising is done from one thread at a time.
   */
  class ProcessPolygons : public Process {
    public:
      ProcessPolygons();
      ~ProcessPolygons() override;

      using Process::SetOutputCube;
      using Process::StartProcess;

      //! true: a pixel is hit when the polygon contains its centre; false: when it meets its square.
      void SetIntersectAlgorithm(bool useCenter);

      //! Creates the average and the count cube.
      void SetStatCubes(const QString &averageFile, const QString &countFile,
                        CubeAttributeOutput &attribute, int samples, int lines, int bands);
      //! The same for the file a program parameter names; the count cube is its name + "-count".
      void SetStatCubes(const QString &parameter, int samples, int lines, int bands);
      /**
       * Opens existing average and count cubes for reading and writing; an
       * empty count name stands for the average's name + "-count-" with its
       * extension. Returns the count cube.
       */
      Cube *AppendOutputCube(const QString &averageFile, const QString &countFile);

      //! Samples, lines and one value per band (no more values than bands).
      void Rasterize(std::vector<double> &samples, std::vector<double> &lines,
                     std::vector<double> &values);
      //! Samples, lines, a band and its one value.
      void Rasterize(std::vector<double> &samples, std::vector<double> &lines, int &band,
                     double &value);

      //! Rasterises the stored polygon; a nonzero argument selects the single-band form.
      void FillPolygon(int singleBand);

      void EndProcess() override;
      void Finalize() override;

    protected:
      //! The image boundary and the bricks, over the average cube's size and these bands.
      void prepareRasterizing(int bands);
      void releaseRasterizing();
      //! Refuses, before any pixel is touched, a polygon or values that cannot be folded in.
      void checkPolygon(size_t firstCount, size_t secondCount, bool singleBand,
                        const QString &firstName, const QString &secondName) const;
      /**
       * Rasterises a polygon with the values (and band) stored already and
       * checked; a polygon left without points covers nothing.
       */
      void rasterizeChecked(const std::vector<double> &samples, const std::vector<double> &lines,
                            bool singleBand);

      /**
       * The polygon of the ring through (x[i], y[i]), closed by its first
       * point again; GEOS's illegal-argument errors become the programmer
       * error "ERROR! geos exception 1 [...]".
       */
      static std::unique_ptr<geos::geom::Polygon> closedPolygon(const std::vector<double> &x,
                                                                const std::vector<double> &y);

      /**
       * Whether each polygon goes through the cubes one covered pixel at a
       * time, exactly as the steps read, with the clip to the image made
       * even when the polygon lies within it; the tests compare the envelope
       * cache with it. Off by default.
       */
      void usePlainPath(bool plain);

      std::vector<double> m_samples;
      std::vector<double> m_lines;
      std::vector<double> m_values;
      int m_band;

    private:
      struct Area;

      //! The covered pixels of the clipped polygon, as (sample, line) in the order tested.
      void coveredPixels(const geos::geom::Polygon &polygon, std::vector<int> &pixels) const;
      void foldPlain(const std::vector<int> &pixels, bool singleBand);
      void foldThroughArea(const std::vector<int> &pixels, bool singleBand);
      //! Folds the values into the average and count at element k, in order.
      void fold(double *average, double *count, int stride, bool singleBand) const;

      bool m_useCenter;
      std::unique_ptr<Brick> m_average;
      std::unique_ptr<Brick> m_count;
      std::unique_ptr<geos::geom::Polygon> m_imageBoundary;
      bool m_plainPath;
      //! The covered pixels of the polygon being rasterised; kept to spare an allocation each.
      std::vector<int> m_covered;
      std::unique_ptr<Area> m_area;
  };
}

#endif
