#ifndef FramerCube_h
#define FramerCube_h

#include <memory>

#include <QString>

#include "Camera.h"
#include "CameraFactory.h"
#include "CameraObservationCube.h"
#include "Cube.h"
#include "FramerFrame.h"
#include "NavigationCube.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "iTime.h"

namespace Tavi {
  namespace Testing {
    /**
     * Images of the framing camera FRAMER of the test satellite TESTSAT,
     * taken during the observation of NavigationCube: a cube in kernel mode,
     * and the same cube after its navigation was attached through its
     * camera (the camera's one-entry caches written as tables, its stored
     * keywords in the label, the Kernels items the tables serve set to
     * "Table"). Making a stored cube needs the camera plug-in installed.
     */
    class FramerCube {
      public:
        //! The middle of the exposure, ephemeris seconds.
        static constexpr double ImageTime = FramerFrame::ImageTime;
        static constexpr double ExposureMilliseconds = FramerFrame::ExposureMilliseconds;

        using Frame = FramerFrame;

        explicit FramerCube(const QString &folder) : m_navigation(folder) {}

        const NavigationCube &navigation() const { return m_navigation; }

        static PvlGroup instrumentGroup(const Frame &frame, const QString &targetName = "Mars") {
          return frame.instrumentGroup(targetName);
        }

        QString kernelCube(const QString &name, const Frame &frame = Frame()) const {
          return kernelCube(name, frame, m_navigation.kernelsGroup());
        }

        QString kernelCube(const QString &name, const Frame &frame, const PvlGroup &kernels) const {
          return m_navigation.observationCube(name, instrumentGroup(frame), kernels, frame.samples,
                                              frame.lines);
        }

        QString storedCube(const QString &name, const Frame &frame = Frame()) const {
          return storedCube(name, frame, m_navigation.kernelsGroup());
        }

        QString storedCube(const QString &name, const Frame &frame, const PvlGroup &kernels) const {
          const QString path = kernelCube(name, frame, kernels);
          CameraObservationCube::attachNavigation(
              path, [](Cube &cube) { return CameraFactory::Create(cube); });
          return path;
        }

        /**
         * A stored cube of an image taken offset seconds after ImageTime,
         * named by the installation's serial-number tables
         * (TESTSAT/FRAMER/<start time>), which serialNumber receives.
         */
        QString timedStoredCube(const QString &name, const Frame &frame, double offset,
                                QString *serialNumber) const {
          return timedStoredCube(name, frame, offset, serialNumber, m_navigation.kernelsGroup());
        }

        //! The same with these Kernels items (such as a ShapeModel).
        QString timedStoredCube(const QString &name, const Frame &frame, double offset,
                                QString *serialNumber, const PvlGroup &kernels) const {
          const PvlGroup instrument = frame.instrumentGroup("Mars", offset);
          *serialNumber = "TESTSAT/FRAMER/" + instrument["StartTime"][0];
          const QString path = m_navigation.observationCube(name, instrument, kernels,
                                                            frame.samples, frame.lines);
          CameraObservationCube::attachNavigation(
              path, [](Cube &cube) { return CameraFactory::Create(cube); });
          return path;
        }

      private:
        NavigationCube m_navigation;
    };
  }
}

#endif
