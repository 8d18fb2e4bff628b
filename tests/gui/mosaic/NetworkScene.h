#ifndef NetworkScene_h
#define NetworkScene_h

#include <QPointF>
#include <QString>

#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Cube.h"
#include "Distance.h"
#include "Latitude.h"
#include "Longitude.h"
#include "NetworkParts.h"
#include "PreferenceSetting.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SceneFixtures.h"
#include "SurfacePoint.h"

namespace Tavi {
  namespace Testing {
    //! The test mission's serial-number tables, so that FRAMER labels compose serial numbers.
    inline void installSerialTables() {
      setPreference("DataDirectory", "TestSat", TAVI_SOURCE_DIR "/data/testsat");
    }

    //! The serial number a FRAMER label started at that time composes.
    inline QString framerSerial(const QString &startTime) {
      return "TESTSAT/FRAMER/" + startTime;
    }

    /**
     * A scene cube (one degree per pixel, upper left corner at 10 east, 20
     * north) whose label also names a FRAMER image started at that time, so
     * that it has a serial number; it has no navigation, so its ground comes
     * from its map projection.
     */
    inline QString serialSceneCube(const QString &path, const QString &footprint,
                                   const QString &startTime) {
      sceneCube(path, footprint);
      Cube cube;
      cube.open(path, "rw");
      PvlGroup instrument("Instrument");
      instrument += PvlKeyword("SpacecraftName", "TESTSAT");
      instrument += PvlKeyword("InstrumentId", "FRAMER");
      instrument += PvlKeyword("TargetName", "Mars");
      instrument += PvlKeyword("StartTime", startTime);
      cube.putGroup(instrument);
      cube.close();
      return path;
    }

    //! A surface point on the fixtures' sphere.
    inline SurfacePoint groundPoint(double latitude, double longitude) {
      return SurfacePoint(Latitude(latitude, Angle::Degrees),
                          Longitude(longitude, Angle::Degrees),
                          Distance(SceneRadius, Distance::Meters));
    }

    //! The scene point of a latitude and longitude under sceneMapping() (centre longitude 0).
    inline QPointF scenePoint(double latitude, double longitude) {
      return QPointF(longitude * metresPerDegree(), -latitude * metresPerDegree());
    }

    //! A free point with one measure of that image at that position, its reference.
    inline ControlPoint *measuredPoint(const QString &id, const QString &serial, double sample,
                                       double line) {
      return newPoint(id, ControlPoint::Free, {newMeasure(serial, sample, line)});
    }
  }
}

#endif
