// SWATH, a push-broom camera of the test satellite TESTSAT that exists only
// for the tests: one detector row through the boresight of the mission
// camera's optics, read out line by line as the spacecraft moves, so that
// every image line has a time of its own. Its images are CCDs of a sweep:
// each covers the detector samples from its FirstSample on, and the CCDs of
// one sweep share its StartTime, which makes them one observation.
//
// The Instrument group gives StartTime (UTC, the top edge of line 1),
// LineRate (seconds a line), Summing, FirstSample and CcdId.

#include "Cube.h"
#include "IString.h"
#include "LineScanCamera.h"
#include "LineScanCameraDetectorMap.h"
#include "LineScanCameraGroundMap.h"
#include "LineScanCameraSkyMap.h"
#include "MissionCameraOptics.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "iTime.h"

namespace Tavi {
  namespace {
    constexpr int J2000Code = 1;

    class SwathCamera : public LineScanCamera {
      public:
        explicit SwathCamera(Cube &cube) : LineScanCamera(cube) {
          m_instrumentNameLong = "Swath Test Camera";
          m_instrumentNameShort = "SWATH";
          m_spacecraftNameLong = "Test Satellite";
          m_spacecraftNameShort = "TESTSAT";

          const PvlGroup &instrument = cube.label()->findGroup("Instrument", Pvl::Traverse);
          const iTime start{QString(instrument["StartTime"][0])};
          auto *detector = new LineScanCameraDetectorMap(this, start.Et(),
                                                         toDouble(instrument["LineRate"][0]));
          detector->SetDetectorSampleSumming(toDouble(instrument["Summing"][0]));
          detector->SetStartingDetectorSample(toDouble(instrument["FirstSample"][0]));

          const QString ins = "INS" + QString::number(naifIkCode());
          Testing::makeMissionOptics(*this)->SetDetectorOffset(
              0.0, getDouble(ins + "_BORESIGHT_LINE"));
          new LineScanCameraGroundMap(this);
          new LineScanCameraSkyMap(this);
          LoadCache();
        }

        int CkFrameId() const override { return naifCkCode(); }
        int CkReferenceId() const override { return J2000Code; }
        int SpkReferenceId() const override { return J2000Code; }
    };
  }
}

extern "C" Tavi::Camera *SwathCameraPlugin(Tavi::Cube &cube) {
  return new Tavi::SwathCamera(cube);
}
