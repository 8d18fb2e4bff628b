#ifndef StereoPair_h
#define StereoPair_h

#include <QString>

#include "Camera.h"
#include "Cube.h"
#include "ElevationCube.h"
#include "FramerCube.h"
#include "LineManager.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SpecialPixel.h"
#include "SpotTexture.h"

namespace Tavi {
  namespace Testing {
    /**
     * A stereo pair of the test mission: two stored 64 x 64 FRAMER images of
     * Mars (the whole detector, summed by 16) taken Offset seconds apart. The
     * craft moves about 34 km between them at some 400 km above the ground,
     * so the look rays of the two images through one ground point cross
     * there at about five degrees; the footprints (about two degrees across)
     * overlap by about two thirds. Each pixel shows a spot texture of the
     * ground it sees, so that registration finds the same ground in both.
     *
     * With an elevation model the images see, and show, a sphere Height
     * meters above the equatorial radius, so their rays cross at that known
     * height. A third image of the same observation names another target.
     * Needs the camera and projection plug-ins and the mission's
     * serial-number tables installed.
     */
    class StereoPair {
      public:
        static constexpr double Offset = 10.0;
        static constexpr double EquatorialRadius = 3396190.0;
        static constexpr double Height = 1000.0;
        //! The middle of the overlap, planetocentric degrees.
        static constexpr double Latitude = 34.2;
        static constexpr double Longitude = 237.56;

        explicit StereoPair(const QString &folder) : m_folder(folder), m_framer(folder) {}

        static FramerFrame frame() {
          return FramerFrame{64, 64, 16, 1, 1};
        }

        //! The elevation model over the pair's ground: a sphere Height above the equator's radius.
        QString elevationModel() const {
          return ElevationCube("Sinusoidal", 4.0, EquatorialRadius)
              .range(25.0, 45.0, 225.0, 250.0)
              .write(m_folder + "/sphere-dem.cub",
                     [](double, double) { return EquatorialRadius + Height; });
        }

        //! The image taken offset seconds after the first, over the elevation model if one is given.
        QString image(const QString &name, double offset, const QString &dem = QString(),
                      QString *serialNumber = nullptr) const {
          QString serial;
          PvlGroup kernels = m_framer.navigation().kernelsGroup();
          if (!dem.isEmpty()) kernels += PvlKeyword("ShapeModel", dem);
          const QString path =
              m_framer.timedStoredCube(name, frame(), offset, &serial, kernels);
          paintGround(path);
          if (serialNumber) *serialNumber = serial;
          return path;
        }

        QString left(const QString &dem = QString(), QString *serial = nullptr) const {
          return image("left.cub", 0.0, dem, serial);
        }

        QString right(const QString &dem = QString(), QString *serial = nullptr) const {
          return image("right.cub", Offset, dem, serial);
        }

        /**
         * An image of the observation whose label names Phobos: its camera
         * sees the same ground with the stored radii of Mars given to that
         * body, and a network of its target takes Phobos's own radii.
         */
        QString otherTarget(const QString &name = "phobos.cub") const {
          const QString path = image(name, Offset / 2);
          Cube cube;
          cube.open(path, "rw");
          cube.label()->findGroup("Instrument", Pvl::Traverse).findKeyword("TargetName")
              .setValue("Phobos");
          PvlKeyword radii("BODY401_RADII");
          for (const char *value : {"3396.19", "3396.19", "3376.20"}) radii.addValue(value);
          cube.label()->findObject("NaifKeywords") += radii;
          return path;
        }

        //! The texture seen at a ground position: spots about a quarter degree wide.
        static double ground(double latitude, double longitude) {
          return spotTexture((longitude - Longitude) * 8.0, (latitude - Latitude) * 8.0);
        }

      private:
        static void paintGround(const QString &path) {
          Cube cube;
          cube.open(path, "rw");
          Camera &camera = *cube.camera();
          LineManager line(cube);
          for (int l = 1; l <= cube.lineCount(); l++) {
            line.SetLine(l, 1);
            for (int s = 1; s <= cube.sampleCount(); s++) {
              line[s - 1] = camera.SetImage(s, l)
                                ? ground(camera.UniversalLatitude(), camera.UniversalLongitude())
                                : Null;
            }
            cube.write(line);
          }
        }

        QString m_folder;
        FramerCube m_framer;
    };
  }
}

#endif
