#ifndef CubeTestSupport_h
#define CubeTestSupport_h

#include <QByteArray>
#include <QtGlobal>

namespace Tavi {
  namespace Testing {
    /**
     * Cubes name their label template by "$base/...". Until the preference
     * store provides the data-area variables, the environment variable of the
     * same name stands in for them, pointing at the source tree's base data.
     */
    inline bool provideBaseDataArea() {
      if (!qEnvironmentVariableIsSet("base")) {
        qputenv("base", QByteArray(TAVI_BASE_DATA_DIR));
      }
      return true;
    }

    static const bool baseDataAreaProvided = provideBaseDataArea();
  }
}

#endif
