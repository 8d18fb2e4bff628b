/*
 * Turns fields of control network messages into PVL keywords, appended to the object or container
 * that the caller passes in. Strings go through one byte-to-text conversion and covariance values
 * through one number format, so equal stored values come out as equal text. No state is kept
 * between calls, so keywords stand in the order in which the methods are called. A covariance list
 * that is too short is the one input refused with an error here.
 */
#include "ControlNetPvlRendering.h"

#include "IException.h"
#include "IString.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

namespace Tavi {
  namespace {
    //! The names of the a priori source values 0 to 7, the same in both schemas.
    const char *const SourceNames[8] = {"None",      "User", "AverageOfMeasures", "Reference",
                                        "Ellipsoid", "DEM",  "Basemap",           "BundleSolution"};
  }


  QString ControlNetPvlRendering::text(const std::string &bytes) {
    return fromEightBit(bytes);
  }


  QString ControlNetPvlRendering::number(double value) {
    return toString(value, 14);
  }


  void ControlNetPvlRendering::addHeader(PvlObject &network, const std::string &networkId,
                                         const std::string &targetName,
                                         const std::string &userName, const std::string &created,
                                         const std::string &lastModified,
                                         const std::string &description, const QString &version) {
    network += PvlKeyword("NetworkId", text(networkId));
    network += PvlKeyword("TargetName", text(targetName));
    network += PvlKeyword("UserName", text(userName));
    network += PvlKeyword("Created", text(created));
    network += PvlKeyword("LastModified", text(lastModified));
    network += PvlKeyword("Description", text(description));
    network += PvlKeyword("Version", version);
  }


  void ControlNetPvlRendering::addFlag(PvlContainer &container, const QString &name, bool flag) {
    if (flag) {
      container += PvlKeyword(name, "True");
    }
  }


  // Ellipsoid and DEM have no surface point source in text, and None is
  // said by leaving the keyword out.
  void ControlNetPvlRendering::addSources(PvlObject &point, int surfacePointSource,
                                          const std::string *surfacePointFile, int radiusSource,
                                          const std::string *radiusFile) {
    // Source 4 writes no keyword here, while the same 4 given as the radius source below is
    // written as "Ellipsoid".
    if (surfacePointSource == 1 || surfacePointSource == 2 || surfacePointSource == 3 ||
        surfacePointSource == 6 || surfacePointSource == 7) {
      point += PvlKeyword("AprioriXYZSource", SourceNames[surfacePointSource]);
    }
    // The file name depends on its pointer alone, so it is written even when the source above was
    // left out.
    if (surfacePointFile) {
      point += PvlKeyword("AprioriXYZSourceFile", text(*surfacePointFile));
    }
    // The bounds also keep the index inside SourceNames: 0 and values outside the table write
    // nothing.
    if (radiusSource >= 1 && radiusSource <= 7) {
      point += PvlKeyword("AprioriRadiusSource", SourceNames[radiusSource]);
    }
    if (radiusFile) {
      point += PvlKeyword("AprioriRadiusSourceFile", text(*radiusFile));
    }
  }


  void ControlNetPvlRendering::requireCovariance(const QString &name, int count,
                                                 const QString &pointId) {
    // A count of 0 is refused as well, so a caller whose point has no covariance must not ask for
    // one.
    if (count < 6) {
      throw IException(IException::IoError,
                       "Control point [" + pointId + "] has a covariance [" + name + "] of [" +
                           toString(count) + "] values, but six are needed",
                       TAVI_FILEINFO);
    }
  }


  PvlKeyword ControlNetPvlRendering::covariance(const QString &name, const double *values,
                                                int count, const QString &pointId) {
    // This must come before the loop, which reads six values without looking at the count again.
    // Values after the sixth are ignored.
    requireCovariance(name, count, pointId);
    PvlKeyword keyword(name);
    for (int i = 0; i < 6; ++i) {
      keyword.addValue(number(values[i]));
    }
    return keyword;
  }
}
