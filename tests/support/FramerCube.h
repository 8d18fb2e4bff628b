#ifndef FramerCube_h
#define FramerCube_h

#include <memory>

#include <QString>

#include "Camera.h"
#include "CameraFactory.h"
#include "CameraObservationCube.h"
#include "Cube.h"
#include "NavigationCube.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "iTime.h"

namespace Tavi {
  namespace Testing {
    //! An image of FRAMER's 1024 x 1024 detector: its size, summing and first detector pixel.
    struct FramerFrame {
      int samples = 4;
      int lines = 4;
      int summing = 256;
      int firstSample = 1;
      int firstLine = 1;
    };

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
        static constexpr double ImageTime = 1050.0;
        static constexpr double ExposureMilliseconds = 10.0;

        using Frame = FramerFrame;

        explicit FramerCube(const QString &folder) : m_navigation(folder) {}

        const NavigationCube &navigation() const { return m_navigation; }

        static PvlGroup instrumentGroup(const Frame &frame, const QString &targetName = "Mars") {
          iTime start;
          start = ImageTime - ExposureMilliseconds / 2000.0;
          PvlGroup instrument("Instrument");
          instrument += PvlKeyword("SpacecraftName", "TESTSAT");
          instrument += PvlKeyword("InstrumentId", "FRAMER");
          instrument += PvlKeyword("TargetName", targetName);
          instrument += PvlKeyword("StartTime", start.UTC());
          instrument += PvlKeyword("ExposureDuration", QString::number(ExposureMilliseconds));
          instrument += PvlKeyword("Summing", QString::number(frame.summing));
          instrument += PvlKeyword("FirstSample", QString::number(frame.firstSample));
          instrument += PvlKeyword("FirstLine", QString::number(frame.firstLine));
          return instrument;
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
          PvlGroup instrument = instrumentGroup(frame);
          iTime start;
          start = ImageTime + offset - ExposureMilliseconds / 2000.0;
          instrument.findKeyword("StartTime").setValue(start.UTC());
          *serialNumber = "TESTSAT/FRAMER/" + start.UTC();
          const QString path = m_navigation.observationCube(name, instrument,
                                                            m_navigation.kernelsGroup(),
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
