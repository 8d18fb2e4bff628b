/*
 * Sets up a camera whose whole image shares one time. The constructor loads the optics, reads the
 * exposure from the label, attaches the maps from detector to ground and sky, and only then sets
 * the mid-exposure time and loads the cache. Calibration comes from kernel variables named after
 * the instrument code, while summing and cutout come from the label.
 */
#include "FramerCamera.h"

#include "CameraDetectorMap.h"
#include "CameraFocalPlaneMap.h"
#include "CameraGroundMap.h"
#include "CameraSkyMap.h"
#include "Cube.h"
#include "IString.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "RadialDistortionMap.h"

namespace Tavi {
  namespace {
    //! The frame code of J2000, in which pointing and positions are given.
    constexpr int J2000Code = 1;

    double valueOr(const PvlGroup &group, const char *name, double otherwise) {
      return group.hasKeyword(name) ? toDouble(group[name][0]) : otherwise;
    }
  }

  FramerCamera::FramerCamera(Cube &cube) : FramingCamera(cube) {
    m_instrumentNameLong = "Framing Test Camera";
    m_instrumentNameShort = "FRAMER";
    m_spacecraftNameLong = "Test Satellite";
    m_spacecraftNameShort = "TESTSAT";

    SetFocalLength();
    SetPixelPitch();

    const PvlGroup &instrument = cube.label()->findGroup("Instrument", Pvl::Traverse);
    const iTime start{QString(instrument["StartTime"][0])};
    // Milliseconds in the label become seconds, the unit of ephemeris time: 50 gives 0.05.
    const double exposure = toDouble(instrument["ExposureDuration"][0]) / 1000.0;
    // During construction this virtual call resolves to this class's version, not to an override
    // in a derived class.
    const std::pair<iTime, iTime> shutter = ShutterOpenCloseTimes(start.Et(), exposure);
    makeMaps(instrument);

    iTime middle;
    middle = (shutter.first.Et() + shutter.second.Et()) / 2.0;
    setTime(middle);
    LoadCache();
  }

  double FramerCamera::instrumentValue(const char *name) {
    // An instrument code of -99001 gives names such as "INS-99001_RADIAL_K1".
    return getDouble("INS" + QString::number(naifIkCode()) + "_" + name);
  }

  void FramerCamera::makeMaps(const PvlGroup &instrument) {
    CameraDetectorMap *detector = new CameraDetectorMap(this);
    // One factor serves both axes; the defaults of 1 describe an unsummed, uncut image.
    const double summing = valueOr(instrument, "Summing", 1.0);
    detector->SetDetectorSampleSumming(summing);
    detector->SetDetectorLineSumming(summing);
    detector->SetStartingDetectorSample(valueOr(instrument, "FirstSample", 1.0));
    detector->SetStartingDetectorLine(valueOr(instrument, "FirstLine", 1.0));

    CameraFocalPlaneMap *focalPlane = new CameraFocalPlaneMap(this, naifIkCode());
    focalPlane->SetDetectorOrigin(instrumentValue("BORESIGHT_SAMPLE"),
                                  instrumentValue("BORESIGHT_LINE"));

    // The maps get the camera through their constructors; no pointer to them is kept here.
    new RadialDistortionMap(this, instrumentValue("RADIAL_K1"), instrumentValue("ZDIRECTION"));
    new CameraGroundMap(this);
    new CameraSkyMap(this);
  }

  std::pair<iTime, iTime> FramerCamera::ShutterOpenCloseTimes(double time,
                                                              double exposureDuration) {
    return FramingCamera::ShutterOpenCloseTimes(time, exposureDuration);
  }

  int FramerCamera::CkFrameId() const {
    return naifCkCode();
  }

  int FramerCamera::CkReferenceId() const {
    return J2000Code;
  }

  int FramerCamera::SpkReferenceId() const {
    return J2000Code;
  }
}

// C linkage keeps the symbol unmangled, so it can be found by name; the caller receives the new
// camera.
extern "C" Tavi::Camera *FramerCameraPlugin(Tavi::Cube &cube) {
  return new Tavi::FramerCamera(cube);
}
