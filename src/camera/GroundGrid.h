#ifndef GroundGrid_h
#define GroundGrid_h

#include <cstdint>
#include <vector>

#include "Angle.h"
#include "Latitude.h"
#include "Longitude.h"
#include "PvlGroup.h"

namespace Tavi {
  class Progress;
  class UniversalGroundMap;

  /**
   * A latitude/longitude grid rasterised onto an image: lines of constant
   * latitude and of constant longitude are walked on the ground, mapped into
   * the image through its ground map (camera or projection alike) and every
   * pixel a line crosses gets its bit set, for callers that then paint the
   * grid pixel by pixel. Lines of latitude and of longitude may be kept in
   * grids of their own.
   *
   * Pixel (x, y), zero-based, is bit x + y * width, least significant bit
   * first within its byte.
   */
  class GroundGrid {
    public:
      //! The ground map is the caller's and must outlive the grid.
      GroundGrid(UniversalGroundMap *groundMap, bool splitLatLon, unsigned int width,
                 unsigned int height);
      GroundGrid(const GroundGrid &) = delete;
      GroundGrid &operator=(const GroundGrid &) = delete;
      virtual ~GroundGrid();

      //! Valid limits replace the ones read from the image's Mapping group.
      void SetGroundLimits(Latitude minLat, Longitude minLon, Latitude maxLat, Longitude maxLon);

      /**
       * Draws the lines at baseLat + k * latInc and baseLon + k * lonInc
       * inside the ground limits, walking each line in steps of latStep
       * (latitude lines) or lonStep (longitude lines); invalid or
       * non-positive steps take the default step.
       */
      void CreateGrid(Latitude baseLat, Longitude baseLon, Angle latInc, Angle lonInc,
                      Progress *progress, Angle latStep, Angle lonStep);
      void CreateGrid(Latitude baseLat, Longitude baseLon, Angle latInc, Angle lonInc,
                      Progress *progress);

      //! Adds the four lines along the edges of the ground limits.
      void WalkBoundary();

      bool PixelOnGrid(int x, int y, bool latGrid);
      bool PixelOnGrid(int x, int y);

      //! The zero-based pixel of a ground point; false when it is not in the image.
      virtual bool GetXY(Latitude lat, Longitude lon, unsigned int &x, unsigned int &y);

      void SetGridBit(unsigned int x, unsigned int y, bool latGrid);
      bool GetGridBit(unsigned int x, unsigned int y, bool latGrid);
      //! One pixel per column from (x1, y1) to (x2, y2); a vertical segment marks only its start.
      void DrawLineOnGrid(unsigned int x1, unsigned int y1, unsigned int x2, unsigned int y2,
                          bool latGrid);

    private:
      std::vector<std::uint8_t> &gridFor(bool latGrid);
      bool bitPosition(unsigned int x, unsigned int y, std::uint64_t &byte,
                       std::uint8_t &mask) const;
      void requireLimits() const;
      double mostStepsOfALine() const;
      Angle boundedStep(const Angle &from, const Angle &to, const Angle &step) const;
      void walkLine(const Angle &fixed, const Angle &from, const Angle &to, const Angle &step,
                    bool latitudeLine);

      bool m_splitLatLon;
      std::vector<std::uint8_t> m_grid;
      std::vector<std::uint8_t> m_latGrid;
      std::vector<std::uint8_t> m_lonGrid;
      unsigned int m_width;
      unsigned int m_height;
      std::uint64_t m_byteCount;
      UniversalGroundMap *m_groundMap;
      Latitude m_minLat;
      Longitude m_minLon;
      Latitude m_maxLat;
      Longitude m_maxLon;
      PvlGroup m_mapping;
      double m_defaultStep;
      bool m_created = false;
  };
}

#endif
