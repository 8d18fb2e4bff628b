#ifndef FootprintGroundMap_h
#define FootprintGroundMap_h

#include <QString>

namespace Tavi {
  /**
   * What the footprint walk asks of an image's geometry: whether an image
   * position has ground coordinates and which, where a ground point lies in
   * the image, and, with a camera, the photometric angles there and the
   * switch to the target's ellipsoid. A cube's form (CubeFootprintGroundMap)
   * answers through its universal ground map and its pixels; other forms
   * let the walk run on a geometry made up for it (a polar view in a test)
   * or count what it asks.
   *
   * Image positions are 1-based samples and lines; ground coordinates are
   * universal (planetocentric latitude, positive-east longitude 0 to 360,
   * degrees).
   */
  class FootprintGroundMap {
    public:
      virtual ~FootprintGroundMap();

      //! Names the image in messages.
      virtual QString ImageName() const = 0;
      virtual int ImageSamples() const = 0;
      virtual int ImageLines() const = 0;

      /**
       * True when positions are tested through the pixels (a map-projected
       * image): a Null pixel has no ground, and the camera's angles are not
       * asked.
       */
      virtual bool Projected() const = 0;
      //! Whether the pixel holding the position has a value; asked only when Projected().
      virtual bool HasPixel(double sample, double line) = 0;

      virtual bool SetImage(double sample, double line) = 0;
      virtual bool SetUniversalGround(double latitude, double longitude) = 0;
      //! The image position of the last point set; Null when there is none.
      virtual double Sample() const = 0;
      virtual double Line() const = 0;
      virtual double UniversalLatitude() const = 0;
      virtual double UniversalLongitude() const = 0;

      virtual bool HasCamera() const = 0;
      //! Degrees at the last point set, through the camera; may raise.
      virtual double EmissionAngle() const = 0;
      virtual double IncidenceAngle() const = 0;
      //! With a camera, switches its target between the ellipsoid and its own shape.
      virtual void IgnoreElevationModel(bool ignore) = 0;
  };
}

#endif
