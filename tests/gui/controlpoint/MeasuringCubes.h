#ifndef MeasuringCubes_h
#define MeasuringCubes_h

#include <cmath>
#include <functional>

#include <QString>

#include "AutoRegPlugins.h"
#include "CameraPlugins.h"
#include "ChipCubes.h"
#include "Cube.h"
#include "FramerCube.h"
#include "MappingLabels.h"
#include "NetworkParts.h"
#include "PreferenceSetting.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"
#include "SpotTexture.h"

namespace Tavi {
  namespace Testing {
    /**
     * What the measuring widgets need in the test's installation: the
     * camera and projection plug-ins, the registration algorithms (the
     * library's adaptive matcher and the test ones) and the test mission's
     * serial-number tables.
     */
    inline void installMeasuringPlugins() {
      installCameraPlugins();
      installAutoRegPlugins();
      setPreference("DataDirectory", "TestSat", TAVI_SOURCE_DIR "/data/testsat");
    }

    //! Gives a cube the Instrument group of a FRAMER image started at that time, so its serial composes.
    inline QString serialCube(const QString &path, const QString &startTime) {
      Cube cube;
      cube.open(path, "rw");
      PvlGroup instrument("Instrument");
      instrument += PvlKeyword("SpacecraftName", "TESTSAT");
      instrument += PvlKeyword("InstrumentId", "FRAMER");
      instrument += PvlKeyword("StartTime", startTime);
      cube.putGroup(instrument);
      cube.close();
      return path;
    }

    /**
     * An equirectangular map of Mars over 20 to 30 north and ten degrees
     * east of the west longitude (130 unless told) at that many pixels per
     * degree, whose pixels show the spot texture at the ground they cover;
     * two scales of one area overlap exactly.
     */
    inline QString mapCube(const QString &path, double pixelsPerDegree, double west = 130.0) {
      const int size = int(10 * pixelsPerDegree);
      writeCube(path, size, size, [pixelsPerDegree](int s, int l) {
        return spotTexture((s - 0.5) / pixelsPerDegree - 5.0, (l - 0.5) / pixelsPerDegree - 5.0);
      });
      const double metersPerDegree = 3396190.0 * M_PI / 180.0;
      Cube cube;
      cube.open(path, "rw");
      cube.putGroup(triaxialMapping(
          "Equirectangular",
          {{"CenterLongitude", QString::number(west + 5.0)},
           {"CenterLatitude", "0.0"},
           {"PixelResolution", QString::number(metersPerDegree / pixelsPerDegree, 'g', 17)},
           {"Scale", QString::number(pixelsPerDegree, 'g', 17)},
           {"UpperLeftCornerX", QString::number(-5.0 * metersPerDegree, 'g', 17)},
           {"UpperLeftCornerY", QString::number(30.0 * metersPerDegree, 'g', 17)},
           {"MinimumLatitude", "20.0"},
           {"MaximumLatitude", "30.0"},
           {"MinimumLongitude", QString::number(west)},
           {"MaximumLongitude", QString::number(west + 10.0)}}));
      cube.close();
      return path;
    }
  }
}

#endif
