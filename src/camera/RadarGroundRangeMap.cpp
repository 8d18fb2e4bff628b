#include "RadarGroundRangeMap.h"

#include <QByteArray>
#include <QString>

#include "NaifStatus.h"
#include "NaifToolkit.h"

namespace Tavi {
  namespace {
    void putPool(int naifIkCode, const char *suffix, const double values[3]) {
      const QByteArray name = ("INS" + QString::number(naifIkCode) + suffix).toLatin1();
      pdpool_c(name.constData(), 3, values);
    }
  }

  RadarGroundRangeMap::RadarGroundRangeMap(Camera *parent, int naifIkCode)
      : CameraFocalPlaneMap(parent, naifIkCode) {}

  void RadarGroundRangeMap::setTransform(int naifIkCode, double groundRangeResolution,
                                         int /*samples*/, Radar::LookDirection /*lookDirection*/) {
    const double transX[3] = {-groundRangeResolution, groundRangeResolution, 0.0};
    const double transY[3] = {0.0, 0.0, 0.0};
    const double transS[3] = {1.0, 1.0 / groundRangeResolution, 0.0};
    const double transL[3] = {0.0, 0.0, 0.0};
    NaifStatus::CheckErrors();
    putPool(naifIkCode, "_TRANSX", transX);
    putPool(naifIkCode, "_TRANSY", transY);
    putPool(naifIkCode, "_ITRANSS", transS);
    putPool(naifIkCode, "_ITRANSL", transL);
    NaifStatus::CheckErrors();
  }
}
