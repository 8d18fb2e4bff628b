#ifndef NavigationCube_h
#define NavigationCube_h

#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "Cube.h"
#include "MissionKernels.h"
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
        explicit NavigationCube(const QString &folder) : m_folder(folder), m_kernels(folder) {}

        static std::string instrumentText() { return MissionKernels::instrumentText(); }

        //! The Kernels group of kernel mode, with keywords replaced or added as given.
        PvlGroup kernelsGroup(const std::vector<std::pair<QString, QString>> &changes = {}) const {
          return m_kernels.kernelsGroup(changes);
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

        QString ephemeris() const { return m_kernels.ephemeris(); }
        QString pointing() const { return m_kernels.pointing(); }
        QString frames() const { return m_kernels.frames(); }
        QString constants() const { return m_kernels.constants(); }
        QString clock() const { return m_kernels.clock(); }
        QString instrument() const { return m_kernels.instrument(); }

      private:
        QString m_folder;
        MissionKernels m_kernels;
    };
  }
}

#endif
