#ifndef Camera_h
#define Camera_h

#include <memory>
#include <utility>

#include <QList>
#include <QPointF>
#include <QString>

#include "CameraGroundRange.h"
#include "Sensor.h"

namespace Tavi {
  class AlphaCube;
  class Angle;
  class CameraDetectorMap;
  class CameraDistortionMap;
  class CameraFocalPlaneMap;
  class CameraGroundMap;
  class CameraSkyMap;
  class Cube;
  class Distance;
  class Latitude;
  class Longitude;
  class Projection;
  class SurfacePoint;

  /**
   * The image-to-ground model of one cube. An image position runs forwards
   * through the camera's chain of maps (parent image, detector, distorted
   * and undistorted focal plane, then ground or sky) to a look direction
   * and a ground point; a ground point or a sky direction runs the chain
   * backwards to an image position. A map-projected cube converts image
   * positions through its projection instead, unless told to ignore it.
   *
   * Instrument cameras, which live in plug-in libraries, derive from the
   * camera types (framing and others), set their names, focal length and
   * pixel pitch, build the five maps (each registers itself and the camera
   * owns it) and end their construction with LoadCache.
   *
   * Image positions follow the cube: the first pixel's centre is (1, 1).
   * Moving operations return false for geometry that misses and leave no
   * surface point. One camera serves one thread at a time.
   */
  class Camera : public Sensor {
    public:
      enum CameraType { Framing = 0, PushFrame = 1, LineScan = 2, Radar = 3 };

      explicit Camera(Cube &cube);
      ~Camera() override;

      // The map chain; each setter takes ownership and drops the map it replaces.
      void SetDistortionMap(CameraDistortionMap *map);
      void SetFocalPlaneMap(CameraFocalPlaneMap *map);
      void SetDetectorMap(CameraDetectorMap *map);
      void SetGroundMap(CameraGroundMap *map);
      void SetSkyMap(CameraSkyMap *map);
      CameraDistortionMap *DistortionMap() const { return m_distortionMap.get(); }
      CameraFocalPlaneMap *FocalPlaneMap() const { return m_focalPlaneMap.get(); }
      CameraDetectorMap *DetectorMap() const { return m_detectorMap.get(); }
      CameraGroundMap *GroundMap() const { return m_groundMap.get(); }
      CameraSkyMap *SkyMap() const { return m_skyMap.get(); }

      // Moving the camera.
      virtual bool SetImage(double sample, double line);
      bool SetUniversalGround(double latitude, double longitude);
      //! The radius in metres.
      bool SetUniversalGround(double latitude, double longitude, double radius);
      bool SetGround(Latitude latitude, Longitude longitude);
      bool SetGround(const SurfacePoint &surfacePt);
      bool SetRightAscensionDeclination(double ra, double dec);
      bool RawFocalPlanetoImage();

      double Sample() const { return p_childSample; }
      double Line() const { return p_childLine; }
      int Band() const { return p_childBand; }
      bool InCube() const;
      int Samples() const { return p_samples; }
      int Lines() const { return p_lines; }
      int Bands() const { return p_bands; }
      int ParentSamples() const;
      int ParentLines() const;
      int ReferenceBand() const { return p_referenceBand; }
      bool HasReferenceBand() const { return p_referenceBand != 0; }

      bool HasProjection() const { return p_projection != nullptr; }
      void IgnoreProjection(bool ignore) { p_ignoreProjection = ignore; }

      double FocalLength() const { return p_focalLength; }
      double PixelPitch() const { return p_pixelPitch; }
      void SetFocalLength(double focalLength) { p_focalLength = focalLength; }
      void SetPixelPitch(double pixelPitch) { p_pixelPitch = pixelPitch; }
      //! From the instrument kernel's INS<code>_FOCAL_LENGTH.
      void SetFocalLength();
      //! From the instrument kernel's INS<code>_PIXEL_PITCH.
      void SetPixelPitch();

      // Resolutions (metres per pixel, -1 without an intersection) and angles (degrees).
      double DetectorResolution();
      double SampleResolution();
      double LineResolution();
      double PixelResolution();
      double resolution() override;
      double OffNadirAngle();
      static double GroundAzimuth(double groundLat, double groundLon, double targetLat,
                                  double targetLon);
      //! Null when there is no intersection or the place cannot be reached.
      double ComputeAzimuth(Distance radius, double lat, double lon);
      double SpacecraftAzimuth();
      double SunAzimuth();
      double NorthAzimuth();
      void GetLocalNormal(double normal[3]);
      void LocalPhotometricAngles(Angle &phase, Angle &incidence, Angle &emission,
                                  bool &success);
      //! Degrees per pixel.
      double RaDecResolution();
      bool RaDecRange(double &minra, double &maxra, double &mindec, double &maxdec);

      // The navigation cache and the tiling hint.
      std::pair<double, double> StartEndEphemerisTimes();
      int CacheSize(double startTime, double endTime);
      void LoadCache();
      void SetGeometricTilingHint(int startSize = 128, int endSize = 8);
      void GetGeometricTilingHint(int &startSize, int &endSize) const;
      QList<QPointF> PixelIfovOffsets() override;

      //! Fills the cached ground range and resolutions once; a second call changes nothing.
      void GroundRangeResolution();
      void ringRangeResolution();
      //! The range in the conventions of the Pvl's Mapping group; true when it spans the domain.
      bool GroundRange(double &minlat, double &maxlat, double &minlon, double &maxlon, Pvl &pvl);
      bool ringRange(double &minRingRadius, double &maxRingRadius, double &minRingLongitude,
                     double &maxRingLongitude, Pvl &pvl);
      bool IntersectsLongitudeDomain(Pvl &pvl);
      //! Appends a Sinusoidal (or, for rings, Planar) Mapping group of the image.
      void BasicMapping(Pvl &map);
      void basicRingMapping(Pvl &map);
      double HighestImageResolution();
      double LowestImageResolution();

      QString instrumentNameLong() const override { return m_instrumentNameLong; }
      QString instrumentNameShort() const override { return m_instrumentNameShort; }
      QString spacecraftNameLong() const override { return m_spacecraftNameLong; }
      QString spacecraftNameShort() const override { return m_spacecraftNameShort; }

      virtual bool IsBandIndependent();
      virtual void SetBand(int band);
      virtual int GetCameraType() const = 0;
      //! The NAIF frame of the instrument pointing, and the frame it is given in.
      virtual int CkFrameId() const = 0;
      virtual int CkReferenceId() const = 0;
      //! The frame the spacecraft position is given in.
      virtual int SpkReferenceId() const = 0;
      virtual int SpkTargetId() const;
      virtual int SpkCenterId() const;

    protected:
      QString m_instrumentNameLong = "Unknown";
      QString m_instrumentNameShort = "Unknown";
      QString m_spacecraftNameLong = "Unknown";
      QString m_spacecraftNameShort = "Unknown";

    private:
      //! What a moving operation saves to put the camera back where it was.
      struct SavedPosition {
        bool positionSet;
        double sample;
        double line;
        int band;
      };
      SavedPosition savePosition() const;
      void restorePosition(const SavedPosition &saved);

      bool usesChain() const { return !p_projection || p_ignoreProjection; }
      bool forwardChain(double parentSample, double parentLine);
      bool backwardChain(double ux, double uy);
      void setChildFromParent();
      bool clearAndFail();
      bool setImageThroughProjection(double sample, double line);
      bool setImageThroughSkyProjection(double sample, double line);
      bool projectCurrentPoint();
      bool isPlaneShape() const;
      //! Whether a sky direction just set lands on the image.
      bool landsInside(double ra, double dec);
      //! Degrees of right ascension and declination between two image positions.
      double raDecSpan(double sample1, double line1, double sample2, double line2);
      void requireSkyOrNoProjection(const QString &what) const;
      void computeRaDecRange();
      void widenRaDecRange();

      double p_focalLength = 0.0;
      double p_pixelPitch = 1.0;
      bool p_pointComputed = false;
      int p_samples;
      int p_lines;
      int p_bands;
      int p_referenceBand = 0;
      std::unique_ptr<Projection> p_projection;
      bool p_ignoreProjection = false;
      double p_minra = 0.0;
      double p_maxra = 0.0;
      double p_mindec = 0.0;
      double p_maxdec = 0.0;
      bool p_raDecRangeComputed = false;
      CameraGroundRange m_groundRange;
      std::unique_ptr<AlphaCube> p_alphaCube;
      double p_childSample = 0.0;
      double p_childLine = 0.0;
      int p_childBand = 1;
      std::unique_ptr<CameraDistortionMap> m_distortionMap;
      std::unique_ptr<CameraFocalPlaneMap> m_focalPlaneMap;
      std::unique_ptr<CameraDetectorMap> m_detectorMap;
      std::unique_ptr<CameraGroundMap> m_groundMap;
      std::unique_ptr<CameraSkyMap> m_skyMap;
      int m_geometricTilingStartSize = 128;
      int m_geometricTilingEndSize = 8;
  };
}

#endif
