/*
 * Holds the shared state of surface models and derives a slope sensitivity from their brightness
 * function. CalcSurfAlbedo forwards to the concrete SurfaceFunction, and PhtTopder calls it four
 * times at slightly tilted angles. The setters here discard their argument, so a parameter keeps
 * its zero until a concrete model stores something else.
 */
#include "PhotoModel.h"

#include <algorithm>
#include <cmath>

#include "PhotometricAlgorithm.h"
#include "Pvl.h"

namespace Tavi {
  namespace {
    const double Pi = 3.141592653589793;
    const double DegreesToRadians = 0.017453292519943295;
    const double RadiansToDegrees = 57.29577951308232;

    // NaN comes out as 1, because std::min returns its first argument when the comparison fails.
    double clamped(double value) {
      return std::max(-1.0, std::min(1.0, value));
    }
  }


  // A definition that gives no model name raises a user error here, before any model exists.
  PhotoModel::PhotoModel(Pvl &pvl)
      : p_photoL(0.0), p_photoK(0.0), p_photoHg1(0.0), p_photoHg2(0.0), p_photoBh(0.0),
        p_photoCh(0.0), p_photoWh(0.0), p_photoHh(0.0), p_photoB0(0.0), p_photoTheta(0.0),
        p_oldTheta(0.0),
        p_photoKSpline(NumericalApproximation::CubicNatural),
        p_photoLSpline(NumericalApproximation::CubicNatural),
        p_photoPhaseCurveSpline(NumericalApproximation::CubicNatural),
        p_algName(PhotometricAlgorithm::name(pvl, "PhotometricModel", "PhtName")),
        p_standardConditions(false) {
  }


  PhotoModel::~PhotoModel() {
  }


  void PhotoModel::SetStandardConditions(bool standard) {
    p_standardConditions = standard;
  }


  void PhotoModel::SetPhotoL(double) {
  }
  void PhotoModel::SetPhotoK(double) {
  }
  void PhotoModel::SetPhotoHg1(double) {
  }
  void PhotoModel::SetPhotoHg2(double) {
  }
  void PhotoModel::SetPhotoBh(double) {
  }
  void PhotoModel::SetPhotoCh(double) {
  }
  void PhotoModel::SetPhotoWh(double) {
  }
  void PhotoModel::SetPhotoHh(double) {
  }
  void PhotoModel::SetPhotoB0(double) {
  }
  void PhotoModel::SetPhotoTheta(double) {
  }
  void PhotoModel::SetOldTheta(double) {
  }
  void PhotoModel::SetPhoto0B0Standard(const std::string &) {
  }
  void PhotoModel::SetPhotoPhaseList(std::string) {
  }
  void PhotoModel::SetPhotoKList(std::string) {
  }
  void PhotoModel::SetPhotoLList(std::string) {
  }
  void PhotoModel::SetPhotoPhaseCurveList(std::string) {
  }


  double PhotoModel::CalcSurfAlbedo(double phase, double incidence, double emission) {
    return SurfaceFunction(phase, incidence, emission);
  }


  /**
   * Central differences of the surface function over a tilt of 0.02
   * degree towards the sun and across it, combined into the gradient's
   * length.
   */
  double PhotoModel::PhtTopder(double phase, double incidence, double emission) {
    // The cosine and sine of the 0.02 degree tilt; they must change together with the 0.04
    // divisors below.
    const double cd = 0.9999999390765166;
    const double sd = 0.00034906584331009674;

    const double ce = std::cos(emission * DegreesToRadians);
    const double se = std::sin(emission * DegreesToRadians);
    const double ci = std::cos(incidence * DegreesToRadians);
    const double si = std::sin(incidence * DegreesToRadians);

    // At zero incidence or emission the azimuth between the two directions is undefined and the
    // quotient would divide by zero, so both are taken to lie on the same side.
    double cpsi = 1.0;
    if (incidence != 0.0 && emission != 0.0) {
      cpsi = (std::cos(phase * DegreesToRadians) - ci * ce) / (si * se);
    }
    // Rounding can push cpsi slightly past 1; PhtAcos then gives 0 where std::acos would give NaN.
    const double spsi = std::sin(PhtAcos(cpsi));

    auto tilted = [](double cosine) {
      return PhtAcos(clamped(cosine)) * RadiansToDegrees;
    };
    // This is the cosine of incidence minus 0.02 degree, so 30 becomes 29.98, while incidenceB
    // becomes 30.02.
    const double incidenceA = tilted(ci * cd + si * sd);
    const double emissionA = tilted(ce * cd + se * cpsi * sd);
    const double incidenceB = tilted(ci * cd - si * sd);
    const double emissionB = tilted(ce * cd - se * cpsi * sd);
    // A tilt across the sun's plane changes the incidence equally in both directions, so one value
    // serves both samples.
    const double incidenceCD = tilted(ci * cd);
    const double emissionC = tilted(ce * cd + spsi * se * sd);
    const double emissionD = tilted(ce * cd - spsi * se * sd);

    // The samples lie 0.04 degree apart, which makes the slope a change per degree.
    const double g1 = (CalcSurfAlbedo(phase, incidenceA, emissionA) -
                       CalcSurfAlbedo(phase, incidenceB, emissionB)) / 0.04;
    const double g2 = (CalcSurfAlbedo(phase, incidenceCD, emissionC) -
                       CalcSurfAlbedo(phase, incidenceCD, emissionD)) / 0.04;
    // The floor makes a flat function yield 1.0e-15 instead of 0.
    return std::sqrt(std::max(g1 * g1 + g2 * g2, 1.0e-30));
  }


  double PhotoModel::PhtAcos(double x) {
    if (x >= -1.0 && x <= 1.0) {
      return std::acos(x);
    }
    return x < -1.0 ? Pi : 0.0;
  }
}
