#ifndef Stereo_h
#define Stereo_h

#include <vector>

namespace Tavi {
  class Camera;

  /**
   * Stereo elevation: where the look rays of two cameras at the same
   * surface feature pass closest, the feature's radius, latitude and
   * longitude, the angle between the two views and the rays' miss
   * distance; and the conversions between body-fixed rectangular
   * coordinates and latitude, longitude and radius. Positions between the
   * cameras and the routines are body-fixed kilometres; latitudes are
   * planetocentric and longitudes positive east in 0 to 360, in degrees.
   * No state: every function is static.
   */
  class Stereo {
    public:
      /**
       * Both cameras set to the feature's image position: radius and miss
       * distance in metres, angles in degrees. False, with radius, latitude
       * and longitude Null, when either camera sees no surface or the rays
       * are (nearly) parallel.
       */
      static bool elevation(Camera &cam1, Camera &cam2, double &radius, double &latitude,
                            double &longitude, double &sepang, double &error);
      /**
       * The same from the instrument positions and surface intersections
       * (body-fixed kilometres) of the two views.
       */
      static bool elevation(const double spacecraft1[3], const double surface1[3],
                            const double spacecraft2[3], const double surface2[3],
                            double &radius, double &latitude, double &longitude, double &sepang,
                            double &error);

      //! Latitude and longitude in degrees, radius in metres to x, y, z in kilometres.
      static void spherical(const double latitude, const double longitude, const double radius,
                            double &x, double &y, double &z);
      //! x, y, z to latitude, longitude (0 to 360) in degrees and radius in their unit.
      static void rectangular(const double x, const double y, const double z, double &latitude,
                              double &longitude, double &radius);

      static void targetToSpacecraft(Camera &camera, double TP[3]);
      static void targetToSurface(Camera &camera, double TC[3]);

      //! Copies the values into array, or into a new array the caller owns when it is null.
      static double *stdVec2Array(const std::vector<double> &v, double *array = nullptr);
      //! The first three values.
      static std::vector<double> array2StdVec(const double d[3]);

      /**
       * The length of the normal of the two unit look directions (the sine
       * of the angle between them) below which the rays count as parallel:
       * their closest approach is then lost in rounding.
       */
      static constexpr double ParallelTolerance = 1.0e-10;
  };
}

#endif
