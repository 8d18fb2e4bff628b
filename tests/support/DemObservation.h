#ifndef DemObservation_h
#define DemObservation_h

#include <memory>

#include <QString>

#include "Cube.h"
#include "FileName.h"
#include "NavigationCube.h"
#include "Spice.h"
#include "Target.h"

namespace Tavi {
  namespace Testing {
    /**
     * The navigation state of one observation of Mars (the mission of
     * NavigationCube) whose Kernels group names a shape file, so that the
     * target's shape is the shape factory's choice for that file and the
     * shape has a resolution to work with (1 m, the navigation state's).
     */
    class DemObservation {
      public:
        DemObservation(const QString &folder, const QString &shapeFile)
            : m_mission(folder),
              m_cube(new Cube(FileName(m_mission.kernelCube(
                  "observation.cub", m_mission.kernelsGroup({{"ShapeModel", shapeFile}}))))),
              m_spice(new Spice(*m_cube)) {}

        Target *target() const { return m_spice->target(); }
        ShapeModel *shape() const { return m_spice->target()->shape(); }
        Pvl &label() const { return *m_cube->label(); }

      private:
        NavigationCube m_mission;
        std::unique_ptr<Cube> m_cube;
        std::unique_ptr<Spice> m_spice;
    };
  }
}

#endif
