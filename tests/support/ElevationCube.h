#ifndef ElevationCube_h
#define ElevationCube_h

#include <cmath>
#include <functional>

#include <QString>

#include "Cube.h"
#include "IString.h"
#include "LineManager.h"
#include "Projection.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "TProjection.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"

namespace Tavi {
  namespace Testing {
    //! Local radius in metres at a planetocentric latitude and positive-east longitude in degrees.
    using RadiusFunction = std::function<double(double latitude, double longitude)>;

    /**
     * A map-projected elevation cube on a sphere: Real pixels of local
     * radius in metres, each the function at its pixel centre, over a
     * latitude and longitude range at a scale in pixels per degree. The
     * projection is Equirectangular (equatorial cylindrical) or Sinusoidal
     * (not), centred in the range; the statistics table that
     * equatorial-cylindrical shapes need is written when asked for.
     * Needs the projection plug-ins installed.
     */
    class ElevationCube {
      public:
        ElevationCube(const QString &projection, double scale, double sphereRadius = 3396190.0)
            : m_projection(projection), m_scale(scale), m_sphereRadius(sphereRadius) {}

        ElevationCube &range(double minimumLatitude, double maximumLatitude,
                             double minimumLongitude, double maximumLongitude) {
          m_latitudes[0] = minimumLatitude;
          m_latitudes[1] = maximumLatitude;
          m_longitudes[0] = minimumLongitude;
          m_longitudes[1] = maximumLongitude;
          return *this;
        }

        //! Writes the ShapeModelStatistics table with these radii in kilometres.
        ElevationCube &statistics(double minimumKilometres, double maximumKilometres) {
          m_statistics = true;
          m_minimum = minimumKilometres;
          m_maximum = maximumKilometres;
          return *this;
        }

        int samples() const {
          return int(std::lround((m_longitudes[1] - m_longitudes[0]) * m_scale));
        }

        int lines() const {
          return int(std::lround((m_latitudes[1] - m_latitudes[0]) * m_scale));
        }

        PvlGroup mapping() const {
          const double degree = m_sphereRadius * M_PI / 180.0;
          const double centreLongitude = (m_longitudes[0] + m_longitudes[1]) / 2.0;
          PvlGroup group("Mapping");
          group += PvlKeyword("ProjectionName", m_projection);
          group += PvlKeyword("EquatorialRadius", toString(m_sphereRadius, 14));
          group += PvlKeyword("PolarRadius", toString(m_sphereRadius, 14));
          group += PvlKeyword("LatitudeType", "Planetocentric");
          group += PvlKeyword("LongitudeDirection", "PositiveEast");
          group += PvlKeyword("LongitudeDomain", "360");
          group += PvlKeyword("MinimumLatitude", toString(m_latitudes[0], 14));
          group += PvlKeyword("MaximumLatitude", toString(m_latitudes[1], 14));
          group += PvlKeyword("MinimumLongitude", toString(m_longitudes[0], 14));
          group += PvlKeyword("MaximumLongitude", toString(m_longitudes[1], 14));
          group += PvlKeyword("CenterLatitude", "0.0");
          group += PvlKeyword("CenterLongitude", toString(centreLongitude, 14));
          group += PvlKeyword("PixelResolution", toString(degree / m_scale, 14));
          group += PvlKeyword("Scale", toString(m_scale, 14));
          group += PvlKeyword("UpperLeftCornerX",
                              toString((m_longitudes[0] - centreLongitude) * degree, 14));
          group += PvlKeyword("UpperLeftCornerY", toString(m_latitudes[1] * degree, 14));
          return group;
        }

        //! Writes the cube and returns its path.
        QString write(const QString &path, const RadiusFunction &radius) const {
          Cube cube;
          cube.setDimensions(samples(), lines(), 1);
          cube.setPixelType(Real);
          cube.create(path);
          cube.putGroup(mapping());
          TProjection *projection = dynamic_cast<TProjection *>(cube.projection());
          LineManager line(cube);
          for (line.first(); !line.atEnd(); line.advance()) {
            for (int i = 0; i < line.size(); i++) {
              projection->SetWorld(line.Sample(i), line.Line());
              line[i] = radius(projection->UniversalLatitude(), projection->UniversalLongitude());
            }
            cube.write(line);
          }
          if (m_statistics) {
            TableField minimum("MinimumRadius", TableField::Double);
            minimum = m_minimum;
            TableField maximum("MaximumRadius", TableField::Double);
            maximum = m_maximum;
            TableRecord record;
            record += minimum;
            record += maximum;
            Table table("ShapeModelStatistics", record);
            table += record;
            cube.write(table);
          }
          cube.close();
          return path;
        }

      private:
        QString m_projection;
        double m_scale;
        double m_sphereRadius;
        double m_latitudes[2] = {-30.0, 30.0};
        double m_longitudes[2] = {0.0, 60.0};
        bool m_statistics = false;
        double m_minimum = 0.0;
        double m_maximum = 0.0;
    };
  }
}

#endif
