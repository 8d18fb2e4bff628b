#include "GraphBacklog.h"

#include <algorithm>

#include "ControlCubeGraphNode.h"
#include "ControlMeasure.h"
#include "ControlPoint.h"
#include "PointerHashMap.h"

namespace Tavi {
  // The lowest bit of an item's node word tells whether the measure joins.
  static_assert(alignof(ControlCubeGraphNode) > 1, "an item needs the lowest bit of a node's address");

  namespace {
    //! Room for more elements, grown as push_back would grow it, so that filling it cannot fail.
    template <typename T>
    void makeRoom(std::vector<T> &items, std::size_t more) {
      if (items.capacity() - items.size() < more) {
        items.reserve(std::max(2 * items.capacity(), items.size() + more));
      }
    }
  }


  // Room is made before any measure is linked: a point is noted whole or not at all.
  void GraphBacklog::add(ControlPoint *point, const std::vector<ControlMeasure *> &measures,
                         const std::vector<ControlCubeGraphNode *> &nodes) {
    if (measures.empty()) {
      return;
    }
    makeRoom(m_items, measures.size());
    makeRoom(m_points, 1);
    const std::uint32_t first = static_cast<std::uint32_t>(m_items.size());
    for (std::size_t i = 0; i < measures.size(); ++i) {
      nodes[i]->linkNoted(measures[i]);
      const bool joins = !point->IsIgnored() && !measures[i]->IsIgnored();
      m_items.push_back(
          Item{reinterpret_cast<std::uintptr_t>(nodes[i]) | (joins ? JoinsBit : 0), measures[i]});
    }
    m_points.push_back(Entry{point, first, static_cast<std::uint32_t>(m_items.size())});
    m_owed.store(true, std::memory_order_release);
  }


  void GraphBacklog::enter(const Share &share) {
    const Entry &entry = m_points[share.entry];
    const Item &own = m_items[share.item];
    ControlCubeGraphNode *node = own.node();
    node->enterNoted(entry.point, own.measure);
    if (!own.joins()) {
      return;
    }
    for (std::uint32_t i = entry.firstItem; i < entry.endItem; ++i) {
      const Item &other = m_items[i];
      if (other.joins() && other.node() != node) {
        node->joinNoted(other.node(), entry.point);
      }
    }
  }


  void GraphBacklog::complete() {
    if (isEmpty()) {
      return;
    }
    std::lock_guard<std::mutex> completing(m_completing);
    // Another reader may have completed it while this one waited.
    if (!m_owed.load(std::memory_order_relaxed)) {
      return;
    }
    completeLocked();
  }


  /**
   * Should an allocation fail on the way, the backlog is kept whole: made
   * again, an entry or join already made changes nothing, so the next
   * completion gives the same graph. The items are sorted by node with a
   * counting sort that keeps their order, so each node's run lists its
   * points in the order they were noted. A node's entries then touch its
   * own tables, which the cache holds, and read the items of each of its
   * points, asked for a few places ahead.
   */
  void GraphBacklog::completeLocked() {
    // Each node numbered in the order it is first met.
    PointerHashMap<ControlCubeGraphNode, std::uint32_t> numbers;
    std::vector<std::uint32_t> numberOf(m_items.size());
    std::uint32_t nodeCount = 0;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
      std::uint32_t &number = numbers[m_items[i].node()];
      if (number == 0) {
        number = ++nodeCount;
      }
      numberOf[i] = number - 1;
    }

    // Where each node's run starts, then the items of every node in order.
    std::vector<std::size_t> runStart(std::size_t(nodeCount) + 1, 0);
    for (std::uint32_t number : numberOf) {
      ++runStart[number + 1];
    }
    for (std::size_t n = 1; n < runStart.size(); ++n) {
      runStart[n] += runStart[n - 1];
    }
    std::vector<std::size_t> next(runStart.begin(), runStart.end() - 1);
    std::vector<Share> sharesByNode(m_items.size());
    for (std::size_t entry = 0; entry < m_points.size(); ++entry) {
      for (std::uint32_t i = m_points[entry].firstItem; i < m_points[entry].endItem; ++i) {
        sharesByNode[next[numberOf[i]]++] = Share{static_cast<std::uint32_t>(entry), i};
      }
    }

    // An entry is asked for twice as far ahead as its point's items, whose
    // place it gives.
    const std::size_t ahead = 8;
    const std::size_t total = sharesByNode.size();
    for (std::size_t k = 0; k < total; ++k) {
      if (k + 2 * ahead < total) {
        __builtin_prefetch(&m_points[sharesByNode[k + 2 * ahead].entry]);
      }
      if (k + ahead < total) {
        const Item *items = &m_items[m_points[sharesByNode[k + ahead].entry].firstItem];
        __builtin_prefetch(items);
        __builtin_prefetch(reinterpret_cast<const char *>(items) + 64);
        __builtin_prefetch(reinterpret_cast<const char *>(items) + 128);
      }
      enter(sharesByNode[k]);
    }
    clear();
  }


  // A small backlog keeps its memory for the next points, which a network
  // whose graph is read after each point needs; a large one lets it go.
  void GraphBacklog::clear() {
    m_owed.store(false, std::memory_order_release);
    const std::size_t kept = 4096;
    if (m_items.capacity() > kept) {
      std::vector<Entry>().swap(m_points);
      std::vector<Item>().swap(m_items);
    }
    else {
      m_points.clear();
      m_items.clear();
    }
  }


  void GraphBacklog::unlink() {
    for (const Item &item : m_items) {
      item.node()->unlinkNoted(item.measure);
    }
    clear();
  }
}
