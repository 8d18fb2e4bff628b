// A label's Mapping group into the projection factory, as a map template or
// a projected cube's label hands it over: each projection made converts
// ground points to map coordinates and back, gives its x/y range and writes
// its Mapping group, which must make the same projection again.
#include "FuzzEnvironment.h"
#include "IException.h"
#include "Projection.h"
#include "ProjectionFactory.h"
#include "Pvl.h"
#include "PvlGroup.h"

using namespace Tavi;
using Tavi::Fuzzing::FuzzEnvironment;

namespace {
  void convertPoints(Projection &projection) {
    for (double latitude : {-90.0, -45.0, 0.0, 30.0, 90.0}) {
      for (double longitude : {-180.0, 0.0, 100.0, 360.0}) {
        if (projection.SetGround(latitude, longitude)) {
          projection.SetCoordinate(projection.XCoord(), projection.YCoord());
        }
        projection.SetUniversalGround(latitude, longitude);
      }
    }
    for (double world : {0.5, 1.0, 1e6}) {
      projection.SetWorld(world, world);
    }
  }

  void exercise(Projection &projection) {
    projection.Name();
    projection.Scale();
    projection.LocalRadius();
    convertPoints(projection);
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    projection.XYRange(minX, maxX, minY, maxY);

    // What the projection writes of itself describes a projection too.
    Pvl again;
    again.addGroup(projection.Mapping());
    ProjectionFactory::Create(again, false);
  }

  template <typename Create>
  void attempt(const Pvl &label, Create create) {
    Pvl copy = label;
    try {
      std::unique_ptr<Projection> projection = create(copy);
      exercise(*projection);
    }
    catch (IException &) {
    }
  }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzEnvironment::prepare();
  FuzzEnvironment::installProjectionPlugins();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Pvl label;
  if (!FuzzEnvironment::readLabel(data, size, label)) {
    return 0;
  }
  attempt(label, [](Pvl &l) { return ProjectionFactory::Create(l, false); });
  attempt(label, [](Pvl &l) { return ProjectionFactory::Create(l, true); });
  attempt(label, [](Pvl &l) { return ProjectionFactory::CreateFromCube(l); });
  attempt(label, [](Pvl &l) { return ProjectionFactory::RingsCreateFromCube(l); });
  return 0;
}
