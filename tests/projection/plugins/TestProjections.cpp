// Projections that exist only for the tests of the bases and the factory:
// one that keeps every default of the triaxial base, its ring-plane twin,
// one whose constructor raises, and a routine that makes nothing.

#include "IException.h"
#include "Pvl.h"
#include "RingPlaneProjection.h"
#include "TProjection.h"

namespace Tavi {
  namespace {
    class DefaultsProjection : public TProjection {
      public:
        explicit DefaultsProjection(Pvl &label) : TProjection(label) {
        }

        QString Name() const override {
          return "Defaults";
        }

        QString Version() const override {
          return "0";
        }
    };

    class RingDefaultsProjection : public RingPlaneProjection {
      public:
        explicit RingDefaultsProjection(Pvl &label) : RingPlaneProjection(label) {
        }

        QString Name() const override {
          return "RingDefaults";
        }

        QString Version() const override {
          return "0";
        }
    };

    class RaisingProjection : public DefaultsProjection {
      public:
        explicit RaisingProjection(Pvl &label) : DefaultsProjection(label) {
          throw IException(IException::UserError, "This projection refuses every label",
                           TAVI_FILEINFO);
        }
    };
  }
}

extern "C" Tavi::Projection *DefaultsPlugin(Tavi::Pvl &label, bool) {
  return new Tavi::DefaultsProjection(label);
}

extern "C" Tavi::Projection *RingDefaultsPlugin(Tavi::Pvl &label, bool) {
  return new Tavi::RingDefaultsProjection(label);
}

extern "C" Tavi::Projection *RaisingPlugin(Tavi::Pvl &label, bool) {
  return new Tavi::RaisingProjection(label);
}

extern "C" Tavi::Projection *NothingPlugin(Tavi::Pvl &, bool) {
  return nullptr;
}
