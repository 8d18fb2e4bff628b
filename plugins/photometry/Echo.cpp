/*
 * Passes recognizable values through the normalization interface, so that swapped or lost
 * arguments show in the output. Which constructor is used sets only the algorithm name and the
 * base class form.
 */
#include "Echo.h"

#include "PhotoModel.h"

namespace Tavi {
  Echo::Echo(Pvl &pvl, PhotoModel &pmodel) : NormModel(pvl, pmodel) {
    p_normAlgName = "Echo";
  }


  Echo::Echo(Pvl &pvl, PhotoModel &pmodel, AtmosModel &amodel) : NormModel(pvl, pmodel, amodel) {
    p_normAlgName = "AtmosEcho";
  }


  void Echo::NormalizeFunction(double phase, double incidence, double emission, double dn,
                               double &albedo, double &mult, double &base) {
    albedo = GetPhotoModel()->CalcSurfAlbedo(phase, incidence, emission);
    // Phase 30, incidence 20 and emission 10 give 302010; the fields stay readable only for whole
    // angles from 0 to 99.
    mult = phase * 1.0e4 + incidence * 1.0e2 + emission;
    base = dn;
  }


  void Echo::NormalizeFunction(double phase, double incidence, double emission,
                               double demincidence, double dememission, double dn,
                               double &albedo, double &mult, double &base) {
    albedo = GetPhotoModel()->CalcSurfAlbedo(phase, demincidence, dememission);
    // Angles 30, 20, 10, 5 and 6 give 3020100506, two digits for each angle after the first.
    mult = phase * 1.0e8 + incidence * 1.0e6 + emission * 1.0e4 + demincidence * 1.0e2 +
           dememission;
    base = dn;
  }
}


extern "C" Tavi::NormModel *EchoPlugin(Tavi::Pvl &pvl, Tavi::PhotoModel &pmodel) {
  return new Tavi::Echo(pvl, pmodel);
}


extern "C" Tavi::NormModel *AtmosEchoPlugin(Tavi::Pvl &pvl, Tavi::PhotoModel &pmodel,
                                            Tavi::AtmosModel &amodel) {
  return new Tavi::Echo(pvl, pmodel, amodel);
}
