/*
 * Holds the tree retirements of closed editors until they are awaited or handed to the pool
 * together with their network.
 */
#include "ClosedEditorTrees.h"

#include "ControlNet.h"
#include "NetworkRetirement.h"
#include "TreeRetirement.h"

namespace Tavi {
  namespace ZeruRir {
    ClosedEditorTrees::ClosedEditorTrees() {
    }


    ClosedEditorTrees::~ClosedEditorTrees() {
      await();
    }


    void ClosedEditorTrees::keep(std::vector<std::unique_ptr<TreeRetirement>> trees) {
      for (std::unique_ptr<TreeRetirement> &retirement : trees) {
        m_trees.push_back(std::move(retirement));
      }
    }


    bool ClosedEditorTrees::holdsTrees() const {
      return !m_trees.empty();
    }


    void ClosedEditorTrees::await() {
      for (std::unique_ptr<TreeRetirement> &retirement : m_trees) {
        retirement->await();
      }
      m_trees.clear();
    }


    void ClosedEditorTrees::retireWith(std::unique_ptr<ControlNet> network) {
      NetworkRetirement::start(std::move(m_trees), std::move(network));
      // A moved-from vector is only promised to be valid, so clearing it makes sure holdsTrees()
      // is false and the destructor has nothing to await.
      m_trees.clear();
    }
  }
}
