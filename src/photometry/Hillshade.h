#ifndef Hillshade_h
#define Hillshade_h

#include <memory>

class QDebug;

namespace Tavi {
  class Angle;
  class Buffer;

  /**
   * The shaded-relief brightness of one pixel of an elevation model, from
   * its 3 x 3 neighbourhood, for a sun at an azimuth and a zenith angle
   * over ground of a given resolution. Programs that shade elevation cubes
   * step a 3 x 3 x 1 portal over the cube and ask for each position. A
   * value type: copies have angles of their own.
   */
  class Hillshade {
    public:
      Hillshade();
      Hillshade(Angle azimuth, Angle zenith, double resolution);
      Hillshade(const Hillshade &other);
      ~Hillshade();

      Hillshade &operator=(const Hillshade &other);
      void swap(Hillshade &other);

      //! An invalid angle leaves the azimuth unset.
      void setAzimuth(Angle azimuth);
      //! An invalid angle leaves the zenith unset.
      void setZenith(Angle zenith);
      //! Meters per pixel.
      void setResolution(double resolution);

      //! The azimuth, or an invalid angle when unset.
      Angle azimuth() const;
      //! The zenith, or an invalid angle when unset.
      Angle zenith() const;
      double resolution() const;

      /**
       * The shaded value at the centre of a 3 x 3 x 1 portal, Null when any
       * of its pixels is special.
       */
      double shadedValue(Buffer &portal) const;

    private:
      std::unique_ptr<Angle> m_azimuth;
      std::unique_ptr<Angle> m_zenith;
      double m_resolution;
  };

  QDebug operator<<(QDebug debug, const Hillshade &hillshade);
}

#endif
