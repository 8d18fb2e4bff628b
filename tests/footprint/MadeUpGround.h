#ifndef MadeUpGround_h
#define MadeUpGround_h

#include <cmath>
#include <functional>
#include <utility>

#include <QString>

#include "FootprintGroundMap.h"
#include "IException.h"
#include "SpecialPixel.h"

namespace Tavi {
  namespace Testing {
    /**
     * An image geometry made up by a test: image positions to ground by a
     * function (which also says whether a position has ground), ground
     * back to the image by another (for the pole tests), and, when given,
     * emission angles, which make it answer as a camera does. It counts the
     * positions and ground points it is asked.
     */
    class MadeUpGround : public FootprintGroundMap {
      public:
        using ToGround = std::function<bool(double sample, double line, double &lon, double &lat)>;
        using ToImage = std::function<bool(double lat, double lon, double &sample, double &line)>;
        using Angle = std::function<double(double sample, double line)>;

        MadeUpGround(int samples, int lines, ToGround toGround, ToImage toImage = nullptr)
            : m_samples(samples), m_lines(lines), m_toGround(std::move(toGround)),
              m_toImage(std::move(toImage)) {}

        //! Answers as a camera does, with this emission angle (and incidence 0).
        void setEmission(Angle emission) { m_emission = std::move(emission); }
        //! A switch to the ellipsoid that fails as a camera's may.
        void refuseEllipsoid() { m_refuseEllipsoid = true; }

        QString ImageName() const override { return "madeup.cub"; }
        int ImageSamples() const override { return m_samples; }
        int ImageLines() const override { return m_lines; }
        bool Projected() const override { return false; }
        bool HasPixel(double, double) override { return true; }

        bool SetImage(double sample, double line) override {
          ++imageCalls;
          m_sample = sample;
          m_line = line;
          return m_toGround(sample, line, m_lon, m_lat);
        }

        bool SetUniversalGround(double latitude, double longitude) override {
          ++groundCalls;
          m_lat = latitude;
          m_lon = longitude;
          m_sample = Null;
          m_line = Null;
          return m_toImage && m_toImage(latitude, longitude, m_sample, m_line);
        }

        double Sample() const override { return m_sample; }
        double Line() const override { return m_line; }
        double UniversalLatitude() const override { return m_lat; }
        double UniversalLongitude() const override { return m_lon; }
        bool HasCamera() const override { return bool(m_emission); }
        double EmissionAngle() const override { return m_emission(m_sample, m_line); }
        double IncidenceAngle() const override { return 0.0; }

        void IgnoreElevationModel(bool ignore) override {
          if (ignore && m_refuseEllipsoid) {
            throw IException(IException::UserError, "No ellipsoid here", TAVI_FILEINFO);
          }
          ellipsoid = ignore;
          ++elevationSwitches;
        }

        int imageCalls = 0;
        int groundCalls = 0;
        bool ellipsoid = false;
        int elevationSwitches = 0;

      private:
        int m_samples;
        int m_lines;
        ToGround m_toGround;
        ToImage m_toImage;
        Angle m_emission;
        bool m_refuseEllipsoid = false;
        double m_sample = Null;
        double m_line = Null;
        double m_lon = 0.0;
        double m_lat = 0.0;
    };

    //! Longitudes into 0 to 360, as ground maps give them.
    inline double universalLongitude(double lon) {
      lon = std::fmod(lon, 360.0);
      return lon < 0.0 ? lon + 360.0 : lon;
    }
  }
}

#endif
