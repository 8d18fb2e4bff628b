#ifndef LoopBenchNetwork_h
#define LoopBenchNetwork_h

// The solve loop's benchmark network and adjustment, shared by the loop's
// own benchmark and by the comparison with Ceres, so that both solve the
// same problem.

#include <memory>

#include "BundleAdjust.h"
#include "BundleNetwork.h"

namespace Tavi {
  namespace Testing {
    //! A noisy grid of rows x columns FRAMER images with points every spacing degrees
    //! (0.16 gives the 20 x 40 grid about 10^5 measures).
    inline BundleNetworkConfiguration loopBenchConfiguration(int rows, int columns,
                                                             double spacing = 0.16) {
      BundleNetworkConfiguration config = BundleNetwork::configuration("Noisy");
      config.rows = rows;
      config.columns = columns;
      config.pointSpacing = spacing;
      return config;
    }

    //! The sparse path, pointing solved, free points with radii solved.
    inline std::unique_ptr<BundleAdjust> loopBenchAdjustment(BundleNetwork &net,
                                                             double threshold) {
      auto bundle = std::make_unique<BundleAdjust>(net.network(), net.images(), net.held(), false);
      bundle->SetSolutionMethod("SPARSE");
      bundle->SetDecompositionMethod(BundleAdjust::CHOLMOD);
      bundle->SetSolveRadii(true);
      bundle->SetGlobalLatitudeAprioriSigma(-1.0);
      bundle->SetGlobalLongitudeAprioriSigma(-1.0);
      bundle->SetGlobalRadiusAprioriSigma(-1.0);
      bundle->SetConvergenceThreshold(threshold);
      return bundle;
    }
  }
}

#endif
