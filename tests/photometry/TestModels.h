#ifndef TestModels_h
#define TestModels_h

#include <functional>

#include "AtmosModel.h"
#include "PhotoModel.h"
#include "Pvl.h"

namespace Tavi {
  namespace Testing {
    //! A surface model given by a function of the three angles, counting its evaluations.
    class FunctionModel : public PhotoModel {
      public:
        using Surface = std::function<double(double phase, double incidence, double emission)>;

        FunctionModel(Pvl &pvl, Surface function) : PhotoModel(pvl), m_function(function) {
        }

        double SurfaceFunction(double phase, double incidence, double emission) override {
          evaluations++;
          return m_function(phase, incidence, emission);
        }

        long evaluations = 0;

      private:
        Surface m_function;
    };

    /**
     * An atmosphere whose results are 1 to 5, and whose integrand switch and
     * last-tables values a test may set to anything.
     */
    class TestAtmosphere : public AtmosModel {
      public:
        TestAtmosphere(Pvl &pvl, PhotoModel &pmodel) : AtmosModel(pvl, pmodel) {
        }

        void AtmosphereFunction(double, double, double) override {
          for (int k = 0; k < 5; k++) {
            p_atmosResults[k] = k + 1;
          }
        }

        void forceSwitch(int atmswitch) {
          p_atmosAtmSwitch = atmswitch;
        }

        void tablesMadeNow() {
          p_atmosTauTables = p_atmosTau;
          p_atmosWhaTables = p_atmosWha;
        }
    };
  }
}

#endif
