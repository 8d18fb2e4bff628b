#ifndef Chip_h
#define Chip_h

#include <memory>
#include <vector>

#include <QString>

#include "Affine.h"
#include "Interpolator.h"

namespace geos {
  namespace geom {
    class MultiPolygon;
  }
}

namespace Tavi {
  class Cube;
  class Statistics;

  /**
   * A small window of pixel values taken from one band of a cube, with the
   * transform that ties every chip position to a cube position. Registration
   * finds a pattern chip inside a search chip; the centroid selections, the
   * interest operators and the control point editors work on chips. A chip
   * is filled by interpolating the cube at the cube position of each chip
   * pixel, so it may be a rotated, scaled or geometrically matched view of
   * the cube.
   *
   * Chip and cube coordinates are 1-based and pixel-centred. The transform
   * maps a chip offset from the tack pixel (the centre) to a cube position.
   * The chip owns its values and its clip polygon; copies are deep.
   *
   * Reading keeps the cube positions, the Null rules and the clip test of a
   * pixel-by-pixel read, but takes the pixels of all interpolation windows
   * from one read of their bounding window of the cube when that window is
   * small enough beside the chip; a read that fails, or a window too large,
   * goes pixel by pixel, with the same values. At a whole cube position
   * the cubic convolution of a window of finite, non-special values is its
   * centre pixel (+0 for either zero), which the window read takes without
   * evaluating the kernel; a chip its transform moves by whole pixels reads
   * its windows as one block of its size and 3 more. Extracting by position copies
   * rows with the widest moves the processor has; a copy is a copy.
   */
  class Chip {
    public:
      Chip();
      Chip(const int samples, const int lines);
      Chip(const Chip &other);
      virtual ~Chip();
      Chip &operator=(const Chip &other);

      void SetSize(const int samples, const int lines);
      void SetValidRange(const double minimum, const double maximum);
      void SetAllValues(const double &value);

      int Samples() const { return m_samples; }
      int Lines() const { return m_lines; }

      //! The value at 1-based chip coordinates, which must lie within the chip.
      double GetValue(int sample, int line) const {
        return m_values[std::size_t(line - 1) * m_samples + (sample - 1)];
      }
      //! Every value, line after line: (sample, line) is [(line - 1) * Samples() + sample - 1].
      const double *Values() const { return m_values.data(); }
      void SetValue(int sample, int line, const double &value) {
        m_values[std::size_t(line - 1) * m_samples + (sample - 1)] = value;
      }

      int TackSample() const { return m_tackSample; }
      int TackLine() const { return m_tackLine; }
      double CubeTackSample() const { return m_cubeTackSample; }
      double CubeTackLine() const { return m_cubeTackLine; }
      void TackCube(const double cubeSample, const double cubeLine);

      void SetChipPosition(const double sample, const double line);
      void SetCubePosition(const double sample, const double line);
      double ChipSample() const { return m_chipSample; }
      double ChipLine() const { return m_chipLine; }
      double CubeSample() const { return m_cubeSample; }
      double CubeLine() const { return m_cubeLine; }

      //! Whether the cube position lies within half the chip's size of the cube tack point.
      bool IsInsideChip(double cubeSample, double cubeLine);

      double GetValidMinimum() const { return m_validMinimum; }
      double GetValidMaximum() const { return m_validMaximum; }

      Affine GetTransform() const { return m_affine; }
      void SetTransform(const Affine &transform) { m_affine = transform; }

      Interpolator::interpType GetReadInterpolator() const { return m_readInterpolator; }
      void SetReadInterpolator(const Interpolator::interpType type) { m_readInterpolator = type; }

      //! The clip polygon in cube sample (x) and line (y), or null; the chip keeps it.
      const geos::geom::MultiPolygon *GetClipPolygon() const { return m_clipPolygon.get(); }
      void SetClipPolygon(const geos::geom::MultiPolygon &polygon);

      //! The file of the cube the chip was last loaded from, empty before.
      QString CubeFileName() const { return m_filename; }

      void Load(Cube &cube, const double rotation = 0.0, const double scale = 1.0,
                const int band = 1);
      void Load(Cube &cube, const Affine &transform, const bool &keepPoly = true,
                const int band = 1);
      //! Loads the ground the match chip shows; the caller tacks this chip first.
      void Load(Cube &cube, Chip &match, Cube &matchChipCube, const double scale = 1.0,
                const int band = 1);
      void Read(Cube &cube, const int band);

      Chip Extract(int samples, int lines, int samp, int line) const;
      void Extract(int samp, int line, Chip &chipped) const;
      //! Resamples this chip bilinearly into chipped through a chip-offset transform.
      void Extract(Chip &chipped, Affine &transform) const;
      /**
       * The values of that Extract alone, through the two rows of a forward
       * matrix, with the same arithmetic; the chipped chip's transform and
       * positions are left as they were.
       */
      void ExtractValues(Chip &chipped, const double forward[2][3]) const;
      //! The transform, positions and valid range that Extract gives chipped, alone.
      void SetExtractTransform(Chip &chipped, const Affine &transform) const;

      //! Whether at least percentage percent of the values lie in the valid range.
      bool IsValid(double percentage) const;
      //! Whether valid values of total make at least percentage percent, as IsValid judges it.
      static bool EnoughValid(std::size_t valid, std::size_t total, double percentage) {
        return percentage <= 100.0 * double(valid) / double(total);
      }
      //! New statistics of every value over the chip's valid range; the caller owns them.
      Tavi::Statistics *Statistics() const;
      //! Writes the chip as a new single-band cube of pixel type Real.
      void Write(const QString &fileName) const;

      //! A rectangle moved inward: a quarter of its width, a third of its height.
      std::vector<int> MovePoints(int startSamp, int startLine, int endSamp, int endLine);
      //! Whether the triangle's smallest angle is below tolerance degrees.
      bool PointsColinear(const double x0, const double y0, const double x1, const double y1,
                          const double x2, const double y2, const double tolerance);

    private:
      void Init(const int samples, const int lines);
      //! Whether a pixel at this cube position is read at all: inside the cube and the clip polygon.
      bool readable(double cubeSample, double cubeLine, int cubeSamples, int cubeLines) const;
      void readPixelByPixel(Cube &cube, int band);
      bool readWholeTranslation(Cube &cube, int band);
      //! Fills chipped by bilinear resampling through map(x, y, x', y') of chip offsets.
      template <typename Map>
      void resample(Chip &chipped, Map map) const;

      int m_samples;
      int m_lines;
      std::vector<double> m_values;
      int m_tackSample;
      int m_tackLine;
      double m_cubeTackSample;
      double m_cubeTackLine;
      double m_validMinimum;
      double m_validMaximum;
      double m_chipSample;
      double m_chipLine;
      double m_cubeSample;
      double m_cubeLine;
      std::unique_ptr<geos::geom::MultiPolygon> m_clipPolygon;
      Affine m_affine;
      Interpolator::interpType m_readInterpolator;
      QString m_filename;
  };
}

#endif
