#include "NetworkRetirement.h"

#include <QThreadPool>

#include "ControlNet.h"
#include "ThreadHandOff.h"
#include "TreeRetirement.h"

namespace Tavi {
  namespace ZeruRir {
    void NetworkRetirement::start(std::vector<std::unique_ptr<TreeRetirement>> trees,
                                  std::unique_ptr<ControlNet> network) {
      NetworkRetirement *task = new NetworkRetirement(std::move(trees), std::move(network));
      handOffFrom(task);
      QThreadPool::globalInstance()->start(task);
    }


    NetworkRetirement::NetworkRetirement(std::vector<std::unique_ptr<TreeRetirement>> trees,
                                         std::unique_ptr<ControlNet> network)
        : m_trees(std::move(trees)), m_network(std::move(network)) {
    }


    NetworkRetirement::~NetworkRetirement() {
    }


    // A retirement's wait runs a tree's task here when no thread has taken
    // it yet, so the pool's size never holds this task up for good.
    void NetworkRetirement::run() {
      handOffTo(this);
      for (std::unique_ptr<TreeRetirement> &trees : m_trees) {
        trees->await();
      }
      m_trees.clear();
      m_network.reset();
    }
  }
}
