#ifndef NavigationCube_h
#define NavigationCube_h

#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "Cube.h"
#include "NavigationKernels.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "Spice.h"
#include "SpicePosition.h"
#include "SpiceRotation.h"
#include "SpacecraftPosition.h"
#include "Table.h"
#include "TemporaryFolder.h"

namespace Tavi {
  namespace Testing {
    /**
     * Cubes of one synthetic observation of Mars by the camera of
     * NavigationKernels: a small cube whose Instrument and Kernels groups
     * name the kernels written into a folder (kernel mode), and the same cube
     * after its navigation was attached (stored mode): the four cache tables
     * and the NaifKeywords object in the cube, every Kernels item that the
     * tables serve set to "Table", and no kernel needed to open it.
     */
    class NavigationCube {
      public:
        //! The observation, in ephemeris seconds.
        static constexpr double Start = 1000.0;
        static constexpr double Stop = 1100.0;

        //! Writes the mission's kernels into the folder.
        explicit NavigationCube(const QString &folder) : m_folder(folder) {
          const std::vector<std::string> files =
              NavigationKernels::writeAll(folder.toStdString(), true);
          m_clock = QString::fromStdString(files[0]);
          m_frames = QString::fromStdString(files[1]);
          m_constants = QString::fromStdString(files[2]);
          m_ephemeris = QString::fromStdString(files[3]);
          m_pointing = QString::fromStdString(files[4]);
          m_instrument = QString::fromStdString(NavigationKernels::writeText(
              (folder + "/camera.ti").toStdString(), instrumentText()));
        }

        /**
         * The camera's instrument kernel: geometric positions (no light-time
         * correction), so that caches interpolate the kernels' own motion;
         * and the optics of a framing camera of 1024 x 1024 pixels of 0.01 mm
         * behind a 50 mm lens, its boresight at the detector's centre, no
         * radial distortion (an instrument addendum may give one), and a
         * focal plane facing the camera frame's -z axis, which looks at Mars
         * during the observation.
         */
        static std::string instrumentText() {
          return "\\begindata\n"
                 "INS-90001_LIGHTTIME_CORRECTION = 'NONE'\n"
                 "INS-90001_FOCAL_LENGTH = 50.0\n"
                 "INS-90001_PIXEL_PITCH = 0.01\n"
                 "INS-90001_TRANSX = ( 0.0 0.01 0.0 )\n"
                 "INS-90001_TRANSY = ( 0.0 0.0 0.01 )\n"
                 "INS-90001_ITRANSS = ( 0.0 100.0 0.0 )\n"
                 "INS-90001_ITRANSL = ( 0.0 0.0 100.0 )\n"
                 "INS-90001_BORESIGHT_SAMPLE = 512.5\n"
                 "INS-90001_BORESIGHT_LINE = 512.5\n"
                 "INS-90001_RADIAL_K1 = 0.0\n"
                 "INS-90001_ZDIRECTION = -1.0\n";
        }

        //! The Kernels group of kernel mode, with keywords replaced or added as given.
        PvlGroup kernelsGroup(const std::vector<std::pair<QString, QString>> &changes = {}) const {
          PvlGroup kernels("Kernels");
          kernels += PvlKeyword("NaifFrameCode", QString::number(NavigationKernels::Camera));
          kernels += PvlKeyword("LeapSecond", "$base/kernels/lsk/naif0012.tls");
          kernels += PvlKeyword("TargetAttitudeShape", m_constants);
          kernels += PvlKeyword("TargetPosition", m_ephemeris);
          kernels += PvlKeyword("InstrumentPointing", m_pointing);
          kernels += PvlKeyword("Instrument", m_instrument);
          kernels += PvlKeyword("Frame", m_frames);
          kernels += PvlKeyword("SpacecraftClock", m_clock);
          kernels += PvlKeyword("InstrumentPosition", m_ephemeris);
          for (const auto &[name, value] : changes) {
            if (kernels.hasKeyword(name)) {
              kernels.findKeyword(name).setValue(value);
            }
            else {
              kernels += PvlKeyword(name, value);
            }
          }
          return kernels;
        }

        //! A new 4 x 4 cube of the observation with this Kernels group.
        QString kernelCube(const QString &name, const PvlGroup &kernels,
                           const QString &targetName = "Mars") const {
          PvlGroup instrument("Instrument");
          instrument += PvlKeyword("SpacecraftName", "CRAFT");
          instrument += PvlKeyword("InstrumentId", "CAMERA");
          instrument += PvlKeyword("TargetName", targetName);
          return observationCube(name, instrument, kernels, 4, 4);
        }

        //! A new cube of the observation of any size, with these Instrument and Kernels groups.
        QString observationCube(const QString &name, const PvlGroup &instrument,
                                const PvlGroup &kernels, int samples, int lines) const {
          const QString path = m_folder + "/" + name;
          Cube cube;
          cube.setDimensions(samples, lines, 1);
          cube.create(path);
          cube.putGroup(instrument);
          cube.putGroup(kernels);
          cube.close();
          return path;
        }

        /**
         * The kernel cube with its navigation attached: caches of the given
         * size over the observation written as tables, the stored keywords
         * put in its label, and the Kernels items the tables serve set to
         * "Table". Values a later reader needs must be read here, in kernel
         * mode, so that they are stored; extraKeys are read this way.
         */
        QString storedCube(const QString &name, int cacheSize = 101,
                           const QStringList &extraKeys = {}) const {
          const QString path = kernelCube(name, kernelsGroup());
          Cube cube;
          cube.open(path, "rw");
          PvlObject keywords;
          {
            Spice spice(cube);
            for (const QString &key : extraKeys) {
              spice.getString(key, 0);
            }
            iTime start;
            start = Start;
            iTime stop;
            stop = Stop;
            spice.createCache(start, stop, cacheSize, 1e-12);
            Table pointing = spice.instrumentRotation()->Cache("InstrumentPointing");
            cube.write(pointing);
            Table position = spice.instrumentPosition()->Cache("InstrumentPosition");
            cube.write(position);
            Table body = spice.bodyRotation()->Cache("BodyRotation");
            body.Label() += PvlKeyword("SolarLongitude", "123.25");
            cube.write(body);
            Table sun = spice.sunPosition()->Cache("SunPosition");
            cube.write(sun);
            keywords = spice.getStoredNaifKeywords();
          }
          markAttached(cube, keywords);
          cube.close();
          return path;
        }

        //! Writes the four cache tables of a navigation state into the cube; returns its stored keywords.
        static PvlObject writeCacheTables(Cube &cube, const Spice &spice) {
          Table pointing = spice.instrumentRotation()->Cache("InstrumentPointing");
          cube.write(pointing);
          Table position = spice.instrumentPosition()->Cache("InstrumentPosition");
          cube.write(position);
          Table body = spice.bodyRotation()->Cache("BodyRotation");
          cube.write(body);
          Table sun = spice.sunPosition()->Cache("SunPosition");
          cube.write(sun);
          return spice.getStoredNaifKeywords();
        }

        //! Sets the Kernels items that cache tables serve to "Table" and adds the stored keywords.
        static void markAttached(Cube &cube, const PvlObject &keywords) {
          PvlGroup &kernels = cube.label()->findGroup("Kernels", Pvl::Traverse);
          for (const char *served : {"TargetPosition", "InstrumentPointing", "InstrumentPosition"}) {
            kernels.findKeyword(served).setValue("Table");
          }
          cube.label()->addObject(keywords);
        }

        QString ephemeris() const { return m_ephemeris; }
        QString pointing() const { return m_pointing; }
        QString frames() const { return m_frames; }
        QString constants() const { return m_constants; }
        QString clock() const { return m_clock; }
        QString instrument() const { return m_instrument; }

      private:
        QString m_folder;
        QString m_clock;
        QString m_frames;
        QString m_constants;
        QString m_ephemeris;
        QString m_pointing;
        QString m_instrument;
    };
  }
}

#endif
