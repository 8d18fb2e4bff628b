#include "CameraPointInfo.h"

#include "Buffer.h"
#include "Camera.h"
#include "Cube.h"
#include "CubeManager.h"
#include "Distance.h"
#include "IException.h"
#include "IString.h"
#include "Longitude.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"
#include "TProjection.h"
#include "iTime.h"

namespace Tavi {
  namespace {
    constexpr unsigned int OpenCubeLimit = 50;

    //! The group's keywords, in the order they are always written.
    const char *const GroundPointKeywords[] = {
        "Filename", "Sample", "Line", "PixelValue", "RightAscension", "Declination",
        "PlanetocentricLatitude", "PlanetographicLatitude", "PositiveEast360Longitude",
        "PositiveEast180Longitude", "PositiveWest360Longitude", "PositiveWest180Longitude",
        "BodyFixedCoordinate", "LocalRadius", "SampleResolution", "LineResolution",
        "SpacecraftPosition", "SpacecraftAzimuth", "SlantDistance", "TargetCenterDistance",
        "SubSpacecraftLatitude", "SubSpacecraftLongitude", "SpacecraftAltitude", "OffNadirAngle",
        "SubSpacecraftGroundAzimuth", "SunPosition", "SubSolarAzimuth", "SolarDistance",
        "SubSolarLatitude", "SubSolarLongitude", "SubSolarGroundAzimuth", "Phase", "Incidence",
        "Emission", "NorthAzimuth", "EphemerisTime", "UTC", "LocalSolarTime", "SolarLongitude"};

    QString number(double value) {
      return toString(value, 14);
    }

    //! An azimuth the camera could not find is written as "NULL".
    QString azimuth(double value) {
      return value < ValidMinimum ? QString("NULL") : number(value);
    }

    void setVector(PvlKeyword &keyword, const double values[3], const QString &unit) {
      keyword.setValue(number(values[0]), unit);
      keyword.addValue(number(values[1]), unit);
      keyword.addValue(number(values[2]), unit);
    }

    void addComments(PvlGroup &group) {
      group["SpacecraftPosition"].addComment("Spacecraft Information");
      group["SunPosition"].addComment("Sun Information");
      group["Phase"].addComment("Illumination and Other");
      group["EphemerisTime"].addComment("Time");
    }
  }

  CameraPointInfo::CameraPointInfo()
      : m_usedCubes(std::make_unique<CubeManager>()), m_currentCube(nullptr), m_camera(nullptr) {
    m_usedCubes->SetNumOpenCubes(OpenCubeLimit);
  }

  CameraPointInfo::~CameraPointInfo() = default;

  void CameraPointInfo::SetCube(const QString &cubeFileName) {
    m_currentCube = m_usedCubes->OpenCube(cubeFileName);
    m_camera = m_currentCube->camera();
  }

  PvlGroup *CameraPointInfo::SetImage(const double sample, const double line, const bool outside,
                                      const bool errors) {
    CheckCube();
    const bool passed = m_camera->SetImage(sample, line);
    return GetPointInfo(passed, outside, errors);
  }

  PvlGroup *CameraPointInfo::SetSample(const double sample, const bool outside,
                                       const bool errors) {
    CheckCube();
    return SetImage(sample, m_currentCube->lineCount() * 0.5, outside, errors);
  }

  PvlGroup *CameraPointInfo::SetLine(const double line, const bool outside, const bool errors) {
    CheckCube();
    return SetImage(m_currentCube->sampleCount() * 0.5, line, outside, errors);
  }

  PvlGroup *CameraPointInfo::SetCenter(const bool outside, const bool errors) {
    CheckCube();
    return SetImage(m_currentCube->sampleCount() * 0.5, m_currentCube->lineCount() * 0.5, outside,
                    errors);
  }

  PvlGroup *CameraPointInfo::SetGround(const double latitude, const double longitude,
                                       const bool outside, const bool errors) {
    CheckCube();
    const bool passed = m_camera->SetUniversalGround(latitude, longitude);
    return GetPointInfo(passed, outside, errors);
  }

  bool CameraPointInfo::CheckCube() {
    if (!m_currentCube) {
      throw IException(IException::ProgrammerError,
                       "Please set a cube before setting parameters", TAVI_FILEINFO);
    }
    return true;
  }

  Camera *CameraPointInfo::camera() {
    return m_camera;
  }

  Cube *CameraPointInfo::cube() {
    return m_currentCube;
  }

  PvlGroup *CameraPointInfo::GetPointInfo(bool passed, bool outside, bool errors) {
    auto group = std::make_unique<PvlGroup>("GroundPoint");
    for (const char *name : GroundPointKeywords) {
      *group += PvlKeyword(name);
    }
    if (errors) {
      *group += PvlKeyword("Error");
    }

    QString error;
    if (!m_camera->HasSurfaceIntersection()) {
      error = "Requested position does not project in camera model; no surface intersection";
      passed = false;
      if (!errors) {
        throw IException(IException::UnclassifiedError, error, TAVI_FILEINFO);
      }
    }
    if (!m_camera->InCube() && !outside) {
      error = "Requested position does not project in camera model; not inside cube";
      if (!errors) {
        throw IException(IException::UnclassifiedError, error, TAVI_FILEINFO);
      }
      passed = false;
    }
    if (passed) {
      fillSuccess(*group, errors);
    }
    else {
      fillFailure(*group, error, errors);
    }
    return group.release();
  }

  void CameraPointInfo::fillFailure(PvlGroup &group, const QString &error, bool errors) {
    for (int k = 0; k < group.keywords(); ++k) {
      PvlKeyword &keyword = group[k];
      const QString name = keyword.name();
      keyword.setValue("NULL");
      if (name == "BodyFixedCoordinate" || name == "SpacecraftPosition" ||
          name == "SunPosition") {
        keyword.addValue("NULL");
        keyword.addValue("NULL");
      }
    }
    if (errors) {
      group["Error"].setValue(error);
    }
    group["FileName"].setValue(m_currentCube->fileName());
    group["Sample"].setValue(number(m_camera->Sample()));
    group["Line"].setValue(number(m_camera->Line()));
    group["EphemerisTime"].setValue(number(m_camera->time().Et()), "seconds");
    group["UTC"].setValue(m_camera->time().UTC());
    addComments(group);
  }

  QString CameraPointInfo::pixelValue() {
    Buffer pixel(3, 3, 1, m_currentCube->pixelType());
    pixel.SetBasePosition(static_cast<int>(m_camera->Sample() + 0.5),
                          static_cast<int>(m_camera->Line() + 0.5), 1);
    m_currentCube->read(pixel);
    return PixelToString(pixel[0], 8);
  }

  void CameraPointInfo::fillSuccess(PvlGroup &group, bool errors) {
    group["FileName"].setValue(m_currentCube->fileName());
    group["Sample"].setValue(number(m_camera->Sample()));
    group["Line"].setValue(number(m_camera->Line()));
    group["PixelValue"].setValue(pixelValue());
    group["RightAscension"].setValue(number(m_camera->RightAscension()));
    group["Declination"].setValue(number(m_camera->Declination()));

    const double latitude = m_camera->UniversalLatitude();
    const double longitude = m_camera->UniversalLongitude();
    Distance radii[3];
    m_camera->radii(radii);
    group["PlanetocentricLatitude"].setValue(number(latitude));
    group["PlanetographicLatitude"].setValue(number(
        TProjection::ToPlanetographic(latitude, radii[0].kilometers(), radii[2].kilometers())));
    group["PositiveEast360Longitude"].setValue(number(longitude));
    group["PositiveEast180Longitude"].setValue(number(TProjection::To180Domain(longitude)));
    const double west360 = TProjection::ToPositiveWest(longitude, 360);
    group["PositiveWest360Longitude"].setValue(number(west360));
    group["PositiveWest180Longitude"].setValue(number(TProjection::To180Domain(west360)));

    double point[3];
    m_camera->Coordinate(point);
    setVector(group["BodyFixedCoordinate"], point, "km");
    group["LocalRadius"].setValue(number(m_camera->LocalRadius().meters()), "meters");
    group["SampleResolution"].setValue(number(m_camera->SampleResolution()), "meters/pixel");
    group["LineResolution"].setValue(number(m_camera->LineResolution()), "meters/pixel");

    double spacecraft[3];
    m_camera->instrumentPosition(spacecraft);
    setVector(group["SpacecraftPosition"], spacecraft, "km");
    group["SpacecraftAzimuth"].setValue(azimuth(m_camera->SpacecraftAzimuth()));
    group["SlantDistance"].setValue(number(m_camera->SlantDistance()), "km");
    group["TargetCenterDistance"].setValue(number(m_camera->targetCenterDistance()), "km");
    double subSpacecraftLatitude = 0.0;
    double subSpacecraftLongitude = 0.0;
    m_camera->subSpacecraftPoint(subSpacecraftLatitude, subSpacecraftLongitude);
    group["SubSpacecraftLatitude"].setValue(number(subSpacecraftLatitude));
    group["SubSpacecraftLongitude"].setValue(number(subSpacecraftLongitude));
    group["SpacecraftAltitude"].setValue(number(m_camera->SpacecraftAltitude()), "km");
    group["OffNadirAngle"].setValue(number(m_camera->OffNadirAngle()));
    group["SubSpacecraftGroundAzimuth"].setValue(number(Camera::GroundAzimuth(
        latitude, longitude, subSpacecraftLatitude, subSpacecraftLongitude)));

    double sun[3];
    m_camera->sunPosition(sun);
    setVector(group["SunPosition"], sun, "km");
    group["SubSolarAzimuth"].setValue(azimuth(m_camera->SunAzimuth()));
    group["SolarDistance"].setValue(number(m_camera->SolarDistance()), "AU");
    double subSolarLatitude = 0.0;
    double subSolarLongitude = 0.0;
    m_camera->subSolarPoint(subSolarLatitude, subSolarLongitude);
    group["SubSolarLatitude"].setValue(number(subSolarLatitude));
    group["SubSolarLongitude"].setValue(number(subSolarLongitude));
    group["SubSolarGroundAzimuth"].setValue(number(
        Camera::GroundAzimuth(latitude, longitude, subSolarLatitude, subSolarLongitude)));

    group["Phase"].setValue(number(m_camera->PhaseAngle()));
    group["Incidence"].setValue(number(m_camera->IncidenceAngle()));
    group["Emission"].setValue(number(m_camera->EmissionAngle()));
    group["NorthAzimuth"].setValue(azimuth(m_camera->NorthAzimuth()));
    group["EphemerisTime"].setValue(number(m_camera->time().Et()), "seconds");
    group["UTC"].setValue(m_camera->time().UTC());
    group["LocalSolarTime"].setValue(number(m_camera->LocalSolarTime()), "hour");
    group["SolarLongitude"].setValue(number(m_camera->solarLongitude().degrees()));
    if (errors) {
      group["Error"].setValue("NULL");
    }
    addComments(group);
  }
}
