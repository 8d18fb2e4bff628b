#ifndef CameraObservationCube_h
#define CameraObservationCube_h

#include <functional>
#include <memory>

#include <QString>

#include "Camera.h"
#include "Cube.h"
#include "NavigationCube.h"
#include "PvlGroup.h"
#include "PvlObject.h"
#include "SpacecraftPosition.h"
#include "SpicePosition.h"
#include "SpiceRotation.h"
#include "Table.h"

namespace Tavi {
  namespace Testing {
    /**
     * Images of any size taken during the mission of NavigationCube by a
     * camera that a test defines itself (no plug-in): a cube in kernel mode
     * with the test's Instrument group, and the same cube after its
     * navigation was attached through that camera (its caches written as
     * tables, its stored keywords in the label, the Kernels items the
     * tables serve set to "Table"), which then opens without any kernel.
     */
    class CameraObservationCube {
      public:
        using CameraMaker = std::function<std::unique_ptr<Camera>(Cube &)>;

        explicit CameraObservationCube(const QString &folder) : m_navigation(folder) {}

        const NavigationCube &navigation() const { return m_navigation; }

        QString kernelCube(const QString &name, const PvlGroup &instrument, int samples,
                           int lines) const {
          return m_navigation.observationCube(name, instrument, m_navigation.kernelsGroup(),
                                              samples, lines);
        }

        QString storedCube(const QString &name, const PvlGroup &instrument, int samples, int lines,
                           const CameraMaker &makeCamera) const {
          const QString path = kernelCube(name, instrument, samples, lines);
          attachNavigation(path, makeCamera);
          return path;
        }

        //! Writes the caches of the kernel-mode cube's camera into it and marks it attached.
        static void attachNavigation(const QString &path, const CameraMaker &makeCamera) {
          Cube cube;
          cube.open(path, "rw");
          PvlObject keywords;
          {
            std::unique_ptr<Camera> camera = makeCamera(cube);
            Table pointing = camera->instrumentRotation()->Cache("InstrumentPointing");
            cube.write(pointing);
            Table position = camera->instrumentPosition()->Cache("InstrumentPosition");
            cube.write(position);
            Table body = camera->bodyRotation()->Cache("BodyRotation");
            cube.write(body);
            Table sun = camera->sunPosition()->Cache("SunPosition");
            cube.write(sun);
            keywords = camera->getStoredNaifKeywords();
          }
          NavigationCube::markAttached(cube, keywords);
          cube.close();
        }

      private:
        NavigationCube m_navigation;
    };
  }
}

#endif
