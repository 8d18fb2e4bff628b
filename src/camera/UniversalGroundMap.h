#ifndef UniversalGroundMap_h
#define UniversalGroundMap_h

#include <memory>

namespace Tavi {
  class Camera;
  class Cube;
  class Latitude;
  class Longitude;
  class Projection;
  class SurfacePoint;

  /**
   * One image-to-ground interface over whatever geometry a cube carries: the
   * camera of an image in instrument geometry or the map projection of a
   * projected cube. Ground coordinates are universal (planetocentric
   * latitude, positive-east longitude from 0 to 360, degrees); over a
   * ring-plane projection the latitude is the ring radius and the longitude
   * the ring longitude. Exactly one of the two geometries is present, and
   * every operation asks the camera when there is one.
   */
  class UniversalGroundMap {
    public:
      enum CameraPriority { PreferCamera = 0, PreferProjection = 1 };

      explicit UniversalGroundMap(Cube &cube, CameraPriority priority = PreferCamera);
      UniversalGroundMap(const UniversalGroundMap &) = delete;
      UniversalGroundMap &operator=(const UniversalGroundMap &) = delete;
      ~UniversalGroundMap();

      //! Selects the band whose geometry the camera uses; nothing for a projection.
      void SetBand(int band);

      //! Over a camera these are true only when the point lands inside the image.
      bool SetUniversalGround(double latitude, double longitude);
      bool SetGround(Latitude latitude, Longitude longitude);
      bool SetGround(const SurfacePoint &point);
      bool SetImage(double sample, double line);

      double Sample() const;
      double Line() const;
      double UniversalLatitude() const;
      double UniversalLongitude() const;
      //! Metres per pixel at the current point.
      double Resolution() const;

      /**
       * The cube's latitude and longitude bounds, universal, from its stored
       * footprint (when a cube is given), else from the camera, else from the
       * projection's Mapping group, estimated by walking the image when the
       * group lacks them and estimation is allowed. False when no usable
       * range was found; plane targets and ring-plane projections give false
       * without touching the outputs.
       */
      bool GroundRange(Cube *cube, Latitude &minLat, Latitude &maxLat, Longitude &minLon,
                       Longitude &maxLon, bool allowEstimation = true);

      Camera *camera() const;
      Projection *projection() const;

    private:
      void create(Cube &cube, CameraPriority priority);
      bool inCube(bool found) const;
      bool footprintRange(Cube &cube, Latitude &minLat, Latitude &maxLat, Longitude &minLon,
                          Longitude &maxLon) const;
      void cameraRange(Latitude &minLat, Latitude &maxLat, Longitude &minLon,
                       Longitude &maxLon) const;
      bool mappingRange(Latitude &minLat, Latitude &maxLat, Longitude &minLon,
                        Longitude &maxLon) const;
      void estimatedRange(const Cube &cube, Latitude &minLat, Latitude &maxLat,
                          Longitude &minLon, Longitude &maxLon) const;

      std::unique_ptr<Camera> m_camera;
      std::unique_ptr<Projection> m_projection;
  };
}

#endif
