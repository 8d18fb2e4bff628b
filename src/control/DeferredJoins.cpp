#include "DeferredJoins.h"

#include <cstdint>

#include "ControlCubeGraphNode.h"
#include "PointerHashMap.h"

namespace Tavi {
  void DeferredJoins::add(ControlPoint *point, const std::vector<ControlCubeGraphNode *> &nodes) {
    if (nodes.size() < 2) {
      return;
    }
    // An entry is noted with its nodes or not at all: a later entry's
    // nodes must not be counted as this one's.
    const std::size_t first = m_nodes.size();
    m_nodes.insert(m_nodes.end(), nodes.begin(), nodes.end());
    try {
      m_points.push_back(Entry{point, first});
    }
    catch (...) {
      m_nodes.resize(first);
      throw;
    }
  }


  std::size_t DeferredJoins::nodeCount(std::size_t entry) const {
    const std::size_t end = entry + 1 < m_points.size() ? m_points[entry + 1].firstNode
                                                        : m_nodes.size();
    return end - m_points[entry].firstNode;
  }


  /**
   * Should an allocation fail on the way, the backlog is kept whole: made
   * again, a join already made changes nothing, so the next completion
   * gives the same graph. The entries are sorted by node with a counting sort that keeps their
   * order, so each node's run lists its points in the order they were
   * noted. A node's joins then touch its own table, which the cache holds,
   * and read the nodes noted with each of its points, a run of a few words
   * that is asked for a few points ahead.
   */
  void DeferredJoins::complete() {
    if (m_points.empty()) {
      return;
    }
    // Each node numbered in the order it is first met, each entry's node by number.
    PointerHashMap<ControlCubeGraphNode, std::uint32_t> numbers;
    std::vector<ControlCubeGraphNode *> numbered;
    std::vector<std::uint32_t> numberOf(m_nodes.size());
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
      std::uint32_t &number = numbers[m_nodes[i]];
      if (number == 0) {
        numbered.push_back(m_nodes[i]);
        number = static_cast<std::uint32_t>(numbered.size());
      }
      numberOf[i] = number - 1;
    }

    // Where each node's run starts, then the points of every node in order.
    std::vector<std::size_t> runStart(numbered.size() + 1, 0);
    for (std::uint32_t number : numberOf) {
      ++runStart[number + 1];
    }
    for (std::size_t n = 1; n < runStart.size(); ++n) {
      runStart[n] += runStart[n - 1];
    }
    std::vector<std::size_t> next(runStart.begin(), runStart.end() - 1);
    std::vector<std::uint32_t> entriesByNode(m_nodes.size());
    for (std::size_t entry = 0; entry < m_points.size(); ++entry) {
      const std::size_t first = m_points[entry].firstNode;
      const std::size_t count = nodeCount(entry);
      for (std::size_t i = first; i < first + count; ++i) {
        entriesByNode[next[numberOf[i]]++] = static_cast<std::uint32_t>(entry);
      }
    }

    // The entries are asked for twice as far ahead as their nodes, whose
    // place they give.
    const std::size_t ahead = 8;
    const std::size_t total = entriesByNode.size();
    for (std::size_t n = 0; n < numbered.size(); ++n) {
      ControlCubeGraphNode *node = numbered[n];
      for (std::size_t k = runStart[n]; k < runStart[n + 1]; ++k) {
        if (k + 2 * ahead < total) {
          __builtin_prefetch(&m_points[entriesByNode[k + 2 * ahead]]);
        }
        if (k + ahead < total) {
          __builtin_prefetch(&m_nodes[m_points[entriesByNode[k + ahead]].firstNode]);
        }
        const std::size_t entry = entriesByNode[k];
        node->joinNoted(m_points[entry].point, &m_nodes[m_points[entry].firstNode],
                        nodeCount(entry));
      }
    }
    clear();
  }


  // A small backlog keeps its memory for the next points, which a network
  // whose graph is read after each point needs; a large one lets it go.
  void DeferredJoins::clear() {
    const std::size_t kept = 4096;
    if (m_nodes.capacity() > kept) {
      std::vector<Entry>().swap(m_points);
      std::vector<ControlCubeGraphNode *>().swap(m_nodes);
    }
    else {
      m_points.clear();
      m_nodes.clear();
    }
  }
}
