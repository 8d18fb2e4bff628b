#ifndef MissionKernels_h
#define MissionKernels_h

#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "NavigationKernels.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Tavi {
  namespace Testing {
    /**
     * The kernels of the test satellite's mission (NavigationKernels)
     * written into a folder, with the instrument kernel of its framing
     * camera, and the Kernels group that makes an image of that camera a
     * cube in kernel mode. The example programs, the tests and the
     * benchmarks all write their kernels this way, so that a fresh
     * installation navigates the mission with nothing fetched.
     */
    class MissionKernels {
      public:
        //! Writes every kernel of the mission into the folder, which must exist.
        explicit MissionKernels(const QString &folder) {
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

        QString ephemeris() const { return m_ephemeris; }
        QString pointing() const { return m_pointing; }
        QString frames() const { return m_frames; }
        QString constants() const { return m_constants; }
        QString clock() const { return m_clock; }
        QString instrument() const { return m_instrument; }

      private:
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
