#ifndef FunctionModel_h
#define FunctionModel_h

#include <functional>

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
  }
}

#endif
