#ifndef Echo_h
#define Echo_h

#include "NormModel.h"

namespace Tavi {
  /**
   * A normalization model that hands its inputs back, for checking the
   * path from a definition to a model: the albedo is the surface model's
   * (at the two further angles in the long form), the second result packs
   * the angles in the order given (phase * 10^4 + incidence * 10^2 +
   * emission; in the long form phase * 10^8 + incidence * 10^6 + emission *
   * 10^4 + the further incidence * 10^2 + the further emission), the third
   * is the input value. It is registered twice: as "Echo" with a routine
   * of the form without an atmospheric model and as "AtmosEcho" with one
   * of the form with it.
   */
  class Echo : public NormModel {
    public:
      Echo(Pvl &pvl, PhotoModel &pmodel);
      Echo(Pvl &pvl, PhotoModel &pmodel, AtmosModel &amodel);

    protected:
      void NormalizeFunction(double phase, double incidence, double emission, double dn,
                             double &albedo, double &mult, double &base) override;
      void NormalizeFunction(double phase, double incidence, double emission,
                             double demincidence, double dememission, double dn, double &albedo,
                             double &mult, double &base) override;
  };
}

#endif
