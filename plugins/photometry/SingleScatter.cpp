/*
 * Fills the five atmosphere results for one geometry, first refreshing the Hahg tables that the
 * last two read.
 */
#include "SingleScatter.h"

#include <algorithm>
#include <cmath>

namespace Tavi {
  SingleScatter::SingleScatter(Pvl &pvl, PhotoModel &pmodel) : AtmosModel(pvl, pmodel) {
    p_atmosAlgName = "SingleScatter";
  }


  void SingleScatter::AtmosphereFunction(double phase, double incidence, double emission) {
    if (TauOrWhaChanged()) {
      GenerateAhTable();
      GenerateHahgTables();
      // Recorded after both tables are built, so a failed build does not mark them as current.
      p_atmosTauTables = p_atmosTau;
      p_atmosWhaTables = p_atmosWha;
    }

    const double radians = 0.017453292519943295;
    // The floor keeps the divisions below finite at 90 degrees and beyond.
    const double mu0 = std::max(std::cos(incidence * radians), 1.0e-30);
    const double mu = std::max(std::cos(emission * radians), 1.0e-30);
    const double g = p_atmosHga;
    // The cosine has a plus sign because phase is the supplement of the scattering angle; g = 0
    // gives 1.
    const double phaseFunction =
        (1.0 - g * g) / std::pow(1.0 + 2.0 * g * std::cos(phase * radians) + g * g, 1.5);

    // With Tau 0 this is 0 and both transmissions are 1.
    p_atmosResults[0] = p_atmosWha * phaseFunction / 4.0 * mu0 / (mu0 + mu) *
                        (1.0 - std::exp(-p_atmosTau * (1.0 / mu0 + 1.0 / mu)));
    p_atmosResults[1] = std::exp(-p_atmosTau / mu0);
    p_atmosResults[2] = std::exp(-p_atmosTau / mu);
    p_atmosResults[3] = p_atmosHahgsb;
    p_atmosResults[4] = p_atmosHahgtSpline.Evaluate(std::min(std::max(incidence, 0.0), 90.0),
                                                    NumericalApproximation::NearestEndpoint);
  }
}


extern "C" Tavi::AtmosModel *SingleScatterPlugin(Tavi::Pvl &pvl, Tavi::PhotoModel &pmodel) {
  return new Tavi::SingleScatter(pvl, pmodel);
}
