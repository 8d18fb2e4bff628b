#include "TProjection.h"

#include <QFile>
#include <QMap>
#include <QObject>

#include <mutex>

#include "FileName.h"
#include "IException.h"
#include "IString.h"
#include "NaifStatus.h"
#include "NaifToolkit.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

namespace Tavi {
  namespace {
    const double MetersPerKilometer = 1000.0;

    /**
     * The radii found so far, by target name as written. Entries are never
     * refreshed: a newer constants kernel installed while a process runs is
     * seen by the next process.
     */
    struct RadiiCache {
      std::mutex mutex;
      QMap<QString, PvlGroup> groups;
    };

    RadiiCache &radiiCache() {
      static RadiiCache cache;
      return cache;
    }

    SpiceInt naifBodyCode(const QString &target) {
      const QByteArray name = target.toLatin1();
      SpiceInt code = 0;
      SpiceBoolean found = SPICEFALSE;
      bodn2c_c(name.constData(), &code, &found);
      if (!found) {
        throw IException(IException::IoError,
                         "Could not convert target name [" + target + "] to NAIF code",
                         TAVI_FILEINFO);
      }
      return code;
    }

    //! The body's three radii in kilometers from the newest constants kernel.
    void readRadii(const QString &target, SpiceInt code, SpiceDouble radii[3]) {
      const QByteArray kernel =
          QFile::encodeName(FileName("$Base/kernels/pck/pck?????.tpc").highestVersion().expanded());
      furnsh_c(kernel.constData());
      NaifStatus::CheckErrors();

      SpiceInt count = 0;
      bodvar_c(code, "RADII", &count, radii);
      // The kernel is unloaded before the error check so that the kernel
      // pool is left as it was, whatever the lookup found.
      unload_c(kernel.constData());

      try {
        NaifStatus::CheckErrors();
      }
      catch (IException &e) {
        throw IException(e, IException::UnclassifiedError,
                         QObject::tr("The target name [%1] does not correspond to a target body "
                                     "with known radii").arg(target),
                         TAVI_FILEINFO);
      }
    }
  }

  PvlGroup TProjection::TargetRadii(QString target) {
    RadiiCache &cache = radiiCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (cache.groups.contains(target)) {
      return cache.groups.value(target);
    }

    const SpiceInt code = naifBodyCode(target);
    SpiceDouble radii[3] = {0.0, 0.0, 0.0};
    readRadii(target, code, radii);

    PvlGroup mapping("Mapping");
    mapping += PvlKeyword("TargetName", target);
    mapping += PvlKeyword("EquatorialRadius", toString(radii[0] * MetersPerKilometer, 14),
                          "meters");
    mapping += PvlKeyword("PolarRadius", toString(radii[2] * MetersPerKilometer, 14), "meters");

    cache.groups.insert(target, mapping);
    return mapping;
  }

  PvlGroup TProjection::TargetRadii(Pvl &cubeLab, PvlGroup &mapGroup) {
    const bool hasEquatorial = mapGroup.hasKeyword("EquatorialRadius");
    const bool hasPolar = mapGroup.hasKeyword("PolarRadius");
    if (hasEquatorial && hasPolar) {
      return mapGroup;
    }

    // A lone radius is dropped: both come from the same lookup.
    if (hasEquatorial) {
      mapGroup.deleteKeyword("EquatorialRadius");
    }
    if (hasPolar) {
      mapGroup.deleteKeyword("PolarRadius");
    }

    const PvlGroup &instrument = cubeLab.findGroup("Instrument", Pvl::Traverse);
    const QString targetName = instrument["TargetName"][0];
    const PvlGroup radii = TargetRadii(targetName);

    mapGroup += PvlKeyword("EquatorialRadius", radii["EquatorialRadius"][0], "meters");
    mapGroup += PvlKeyword("PolarRadius", radii["PolarRadius"][0], "meters");
    return mapGroup;
  }
}
