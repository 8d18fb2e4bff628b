#ifndef GroundCubes_h
#define GroundCubes_h

#include "Cube.h"
#include "MappingLabels.h"
#include "PvlGroup.h"
#include "ViewerTesting.h"

namespace Tavi {
  namespace Testing {
    //! A 20 x 10 cube of the viewer tests' values that carries the mapping group.
    inline QString mappedCube(const QString &path, const PvlGroup &mapping) {
      writeCube(path, 20, 10, 1);
      Cube cube;
      cube.open(path, "rw");
      cube.putGroup(mapping);
      cube.close();
      return path;
    }

    //! A map of latitudes and longitudes that covers a 20 x 10 cube.
    inline PvlGroup equirectangularMapping() {
      return triaxialMapping("Equirectangular", {{"CenterLongitude", "130.0"},
                                                 {"CenterLatitude", "0.0"},
                                                 {"PixelResolution", "29640.0"},
                                                 {"Scale", "2.0"},
                                                 {"UpperLeftCornerX", "-592800.0"},
                                                 {"UpperLeftCornerY", "296400.0"}});
    }

    //! A map of ring radii and ring longitudes, far out from the planet's centre.
    inline PvlGroup planarRingMapping() {
      return ringMapping("Planar", {{"CenterRingLongitude", "0.0"},
                                    {"CenterRingRadius", "0.0"},
                                    {"PixelResolution", "1000000.0"},
                                    {"UpperLeftCornerX", "70000000.0"},
                                    {"UpperLeftCornerY", "5000000.0"}});
    }
  }
}

#endif
