/*
 * Holds what normalization models share and forwards both CalcNrmAlbedo forms, arguments
 * unchanged, to the NormalizeFunction with the same parameters.
 */
#include "NormModel.h"

namespace Tavi {
  // Without an atmospheric model p_normAM stays null, so code using it must check first. The
  // definition is not read here, and the wavelength stays 1.0 until SetNormWavelength replaces it.
  NormModel::NormModel(Pvl &, PhotoModel &pmodel)
      : p_normWavelength(1.0), p_normAlgName("Unknown"), p_normPM(&pmodel), p_normAM(nullptr) {
  }


  NormModel::NormModel(Pvl &, PhotoModel &pmodel, AtmosModel &amodel)
      : p_normWavelength(1.0), p_normAlgName("Unknown"), p_normPM(&pmodel), p_normAM(&amodel) {
  }


  NormModel::~NormModel() {
  }


  void NormModel::SetNormWavelength(double wavelength) {
    p_normWavelength = wavelength;
  }


  void NormModel::CalcNrmAlbedo(double phase, double incidence, double emission, double dn,
                                double &albedo, double &mult, double &base) {
    NormalizeFunction(phase, incidence, emission, dn, albedo, mult, base);
  }


  void NormModel::CalcNrmAlbedo(double phase, double incidence, double emission,
                                double demincidence, double dememission, double dn,
                                double &albedo, double &mult, double &base) {
    NormalizeFunction(phase, incidence, emission, demincidence, dememission, dn, albedo, mult,
                      base);
  }
}
