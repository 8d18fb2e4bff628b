#ifndef CubeFootprintGroundMap_h
#define CubeFootprintGroundMap_h

#include <memory>

#include "FootprintGroundMap.h"

namespace Tavi {
  class Brick;
  class Cube;
  class UniversalGroundMap;

  /**
   * A cube's geometry as the footprint walk asks for it: its universal
   * ground map (camera first), and, when the cube is map-projected (it has
   * no camera, or its camera carries a projection), its pixels: a Null
   * pixel has no ground. The cube must stay open while this lives; its
   * camera is moved by every question, so one thread at a time uses both.
   */
  class CubeFootprintGroundMap : public FootprintGroundMap {
    public:
      /**
       * A user error when the cube has neither a camera nor a projection,
       * with both of their errors appended.
       */
      CubeFootprintGroundMap(Cube &cube, int band);
      ~CubeFootprintGroundMap() override;

      QString ImageName() const override;
      int ImageSamples() const override;
      int ImageLines() const override;
      bool Projected() const override;
      //! The pixel whose area holds the position (k - 0.5 up to k + 0.5), in band 1.
      bool HasPixel(double sample, double line) override;
      bool SetImage(double sample, double line) override;
      bool SetUniversalGround(double latitude, double longitude) override;
      double Sample() const override;
      double Line() const override;
      double UniversalLatitude() const override;
      double UniversalLongitude() const override;
      bool HasCamera() const override;
      double EmissionAngle() const override;
      double IncidenceAngle() const override;
      void IgnoreElevationModel(bool ignore) override;

      UniversalGroundMap &groundMap() const;

    private:
      Cube &m_cube;
      std::unique_ptr<UniversalGroundMap> m_groundMap;
      bool m_projected;
      std::unique_ptr<Brick> m_brick;
  };
}

#endif
