#ifndef InsertionOrderedSet_h
#define InsertionOrderedSet_h

#include <type_traits>
#include <utility>
#include <vector>

#include <QHash>
#include <QList>

#include "PointerHashMap.h"

namespace Tavi {
  /**
   * A set that remembers the order in which its elements were inserted, and
   * answers membership, insertion and removal in constant time: the order
   * that a plain list would keep, without a list's linear search and
   * removal. A control network keeps its point ids in one (the order of its
   * points), and an image-graph node the points that join it to each
   * adjacent image, of which two images may share tens of thousands.
   *
   * The elements sit in a vector of slots in insertion order. A removed
   * element leaves a dead slot behind, which iteration skips; dead slots are
   * squeezed out when they outnumber the live ones, or when an element is
   * asked for by its position, so the vector never holds more than twice the
   * live elements beyond a leading run of dead slots that removals from the
   * front leave (and that positions simply skip). While the set is small a
   * membership test scans the live slots; from IndexedSize elements on, a
   * hash from element to slot stands beside them and is kept until the set
   * is cleared (for pointers a pointer map of one table, which costs no
   * allocation per element). Either way the set answers exactly as a list would that
   * appends new elements, refuses duplicates and removes an element where it
   * stands.
   *
   * The set owns its slots and its index. Const operations that ask for a
   * position may squeeze the slots; like the network that holds it, a set is
   * used by one thread at a time.
   */
  namespace InsertionOrder {
    //! The slot of every element: a Qt hash.
    template <typename T, typename = void>
    class SlotIndex {
      public:
        int find(const T &value) const { return m_slots.value(value, -1); }
        void set(const T &value, int slot) { m_slots[value] = slot; }
        void remove(const T &value) { m_slots.remove(value); }
        void clear() { m_slots.clear(); }
        void reserve(int count) { m_slots.reserve(count); }

      private:
        QHash<T, int> m_slots;
    };

    //! The slot of every element, for pointers: one table.
    template <typename T>
    class SlotIndex<T, std::enable_if_t<std::is_pointer<T>::value>> {
      public:
        int find(const T &value) const {
          const int *slot = m_slots.find(value);
          return slot ? *slot : -1;
        }
        void set(const T &value, int slot) { m_slots[value] = slot; }
        void remove(const T &value) { m_slots.remove(value); }
        void clear() { m_slots.clear(); }
        void reserve(int) {}

      private:
        PointerHashMap<std::remove_const_t<std::remove_pointer_t<T>>, int> m_slots;
    };
  }

  template <typename T>
  class InsertionOrderedSet {
    public:
      //! From this many elements on, membership is looked up in a hash.
      static constexpr int IndexedSize = 16;

      //! Appends the element when it is not there yet; false when it was.
      bool insert(const T &value) {
        if (contains(value)) {
          return false;
        }
        if (m_indexed) {
          m_index.set(value, static_cast<int>(m_slots.size()));
        }
        m_slots.push_back(Slot{value, true});
        ++m_live;
        if (!m_indexed && m_live >= IndexedSize) {
          buildIndex();
        }
        return true;
      }

      //! Removes the element where it stands; false when it was not there.
      bool remove(const T &value) {
        const int slot = slotOf(value);
        if (slot < 0) {
          return false;
        }
        if (m_indexed) {
          m_index.remove(value);
        }
        m_slots[slot] = Slot{T(), false};
        --m_live;
        ++m_dead;
        while (m_first < static_cast<int>(m_slots.size()) && !m_slots[m_first].live) {
          ++m_first;
          --m_dead;
        }
        while (static_cast<int>(m_slots.size()) > m_first && !m_slots.back().live) {
          m_slots.pop_back();
          --m_dead;
        }
        if (m_live == 0) {
          m_slots.clear();
          m_first = 0;
          m_dead = 0;
        }
        else if (m_dead > m_live || m_first > m_live) {
          squeeze();
        }
        return true;
      }

      /**
       * Puts the new element in the old one's place; false when the old was
       * not there. The new element must not be in the set already (unless it
       * is the old one): the set would hold it twice.
       */
      bool replace(const T &oldValue, const T &newValue) {
        const int slot = slotOf(oldValue);
        if (slot < 0) {
          return false;
        }
        if (m_indexed) {
          m_index.remove(oldValue);
          m_index.set(newValue, slot);
        }
        m_slots[slot].value = newValue;
        return true;
      }

      bool contains(const T &value) const { return slotOf(value) >= 0; }
      int size() const { return m_live; }
      bool isEmpty() const { return m_live == 0; }

      //! The element at a position of the insertion order (0 <= index < size()).
      const T &at(int index) const {
        if (m_dead > 0) {
          squeeze();
        }
        return m_slots[m_first + index].value;
      }

      //! Calls the function with every element, in insertion order.
      template <typename Function>
      void forEach(Function function) const {
        for (std::size_t i = m_first; i < m_slots.size(); ++i) {
          if (m_slots[i].live) {
            function(m_slots[i].value);
          }
        }
      }

      QList<T> toList() const {
        QList<T> list;
        list.reserve(m_live);
        forEach([&list](const T &value) { list.append(value); });
        return list;
      }

      void clear() {
        m_slots.clear();
        m_index.clear();
        m_indexed = false;
        m_first = 0;
        m_dead = 0;
        m_live = 0;
      }

    private:
      struct Slot {
        T value;
        bool live;
      };

      int slotOf(const T &value) const {
        if (m_indexed) {
          return m_index.find(value);
        }
        for (std::size_t i = m_first; i < m_slots.size(); ++i) {
          if (m_slots[i].live && m_slots[i].value == value) {
            return static_cast<int>(i);
          }
        }
        return -1;
      }

      void buildIndex() const {
        m_index.clear();
        m_index.reserve(m_live);
        for (std::size_t i = m_first; i < m_slots.size(); ++i) {
          if (m_slots[i].live) {
            m_index.set(m_slots[i].value, static_cast<int>(i));
          }
        }
        m_indexed = true;
      }

      //! Moves the live slots to the front in their order, in place, and renumbers the index.
      void squeeze() const {
        std::size_t to = 0;
        for (std::size_t from = m_first; from < m_slots.size(); ++from) {
          if (!m_slots[from].live) continue;
          if (to != from) {
            m_slots[to] = std::move(m_slots[from]);
            m_slots[from] = Slot{T(), false};
          }
          if (m_indexed) {
            m_index.set(m_slots[to].value, static_cast<int>(to));
          }
          ++to;
        }
        m_slots.resize(to);
        m_first = 0;
        m_dead = 0;
      }

      mutable std::vector<Slot> m_slots;
      mutable InsertionOrder::SlotIndex<T> m_index;
      mutable bool m_indexed = false;
      //! The first slot that may be live; every slot before it is dead.
      mutable int m_first = 0;
      //! Dead slots from m_first on.
      mutable int m_dead = 0;
      int m_live = 0;
  };
}

#endif
