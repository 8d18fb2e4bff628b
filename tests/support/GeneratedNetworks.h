#ifndef GeneratedNetworks_h
#define GeneratedNetworks_h

#include <memory>
#include <vector>

#include "BundleNetwork.h"
#include "TemporaryFolder.h"

namespace Tavi {
  namespace Testing {
    /**
     * Networks of the generator for one test, each in a temporary folder of
     * its own. `clear` lets the networks go (their cubes closed) but keeps
     * the folders until the holder goes, so a test can still read what a
     * released network left behind.
     */
    class GeneratedNetworks {
      public:
        BundleNetwork &make(const BundleNetworkConfiguration &configuration) {
          m_folders.push_back(std::make_unique<TemporaryFolder>());
          m_networks.push_back(
              std::make_unique<BundleNetwork>(m_folders.back()->path(), configuration));
          return *m_networks.back();
        }

        BundleNetwork &last() { return *m_networks.back(); }

        void clear() { m_networks.clear(); }

      private:
        std::vector<std::unique_ptr<TemporaryFolder>> m_folders;
        std::vector<std::unique_ptr<BundleNetwork>> m_networks;
    };
  }
}

#endif
