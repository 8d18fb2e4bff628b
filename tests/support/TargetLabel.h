#ifndef TargetLabel_h
#define TargetLabel_h

#include <initializer_list>
#include <utility>
#include <vector>

#include <QString>

#include "Distance.h"
#include "Pvl.h"
#include "Target.h"

namespace Tavi {
  namespace Testing {
    using KernelKeywords = std::vector<std::pair<QString, QString>>;

    /**
     * A cube label as the navigation state reads it for its target: an
     * TaviCube object holding the Instrument group with the target's name and
     * a Kernels group with the given keywords.
     */
    inline Pvl targetLabel(const QString &targetName, const KernelKeywords &kernelKeywords = {}) {
      PvlGroup instrument("Instrument");
      instrument += PvlKeyword("TargetName", targetName);
      PvlGroup kernels("Kernels");
      for (const auto &[name, value] : kernelKeywords) {
        kernels += PvlKeyword(name, value);
      }
      PvlObject cube("TaviCube");
      cube.addGroup(instrument);
      cube.addGroup(kernels);
      Pvl label;
      label.addObject(cube);
      return label;
    }

    //! Radii in kilometres, in the toolkit's order.
    inline std::vector<Distance> radiiKilometers(double a, double b, double c) {
      return {Distance(a, Distance::Kilometers), Distance(b, Distance::Kilometers),
              Distance(c, Distance::Kilometers)};
    }
  }
}

#endif
