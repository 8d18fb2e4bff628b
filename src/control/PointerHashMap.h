#ifndef PointerHashMap_h
#define PointerHashMap_h

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Tavi {
  /**
   * A map from pointers to values held in one array: open addressing with
   * linear probing over a power-of-two table that is at most three
   * quarters full, and removal by shifting the entries behind the removed
   * one back, so that no tombstones are left. An image-graph node keeps its
   * measures and its adjacent images in such maps: a network of a million
   * measures has millions of them, and a table of slots costs no
   * allocation per entry, a third of a hash of nodes' memory, and one cache
   * line per look-up rather than three.
   *
   * It answers as a hash of the same entries would, except for its order:
   * entries are visited in the order of their slots, which follows from the
   * keys' addresses and the history of insertions and removals (a Qt hash
   * of pointers has an order of the same kind). Null is no key. Values
   * move when the table grows and when an entry before them is removed,
   * so a pointer to a value holds only until the map changes.
   *
   * The map owns its slots and the values in them; it does not own what
   * the keys point to. One thread at a time, as the network that holds it.
   */
  template <typename Key, typename Value>
  class PointerHashMap {
    public:
      int size() const { return m_size; }
      bool isEmpty() const { return m_size == 0; }

      //! The value of the key, or null when it has none.
      Value *find(const Key *key) {
        const std::size_t slot = slotOf(key);
        return slot == NotFound ? nullptr : &m_slots[slot].value;
      }

      const Value *find(const Key *key) const {
        return const_cast<PointerHashMap *>(this)->find(key);
      }

      bool contains(const Key *key) const { return slotOf(key) != NotFound; }

      /**
       * Asks for the cache lines where the key's search starts, ahead of a
       * look-up: a caller that knows the keys it will touch next can have
       * their lines on the way together instead of waiting for each in
       * turn. A search at three quarters full runs over several slots, so
       * the line after the first is asked for too. Changes nothing.
       */
      void prefetch(const Key *key) const {
        if (m_slots.empty()) return;
        const Slot *first = &m_slots[firstSlot(key)];
        const Slot *next = &m_slots[(std::size_t(first - m_slots.data()) + SlotsPerLine) & mask()];
        __builtin_prefetch(first);
        __builtin_prefetch(next);
        // GCC takes a function that does nothing but prefetch for one
        // without effects and drops its calls once it is inlined; the empty
        // statement, which uses the addresses, keeps the prefetches.
        asm volatile("" : : "r"(first), "r"(next));
      }

      /**
       * The value of the key, made (default-constructed) when it has none.
       * One probe finds the key or the empty slot where a new key goes,
       * which is where it goes unless the table must grow first.
       */
      Value &operator[](Key *key) {
        std::size_t slot = m_slots.empty() ? NotFound : firstSlot(key);
        if (slot != NotFound) {
          for (; m_slots[slot].key; slot = (slot + 1) & mask()) {
            if (m_slots[slot].key == key) {
              return m_slots[slot].value;
            }
          }
        }
        if (4 * (std::size_t(m_size) + 1) > 3 * m_slots.size()) {
          grow();
          slot = firstSlot(key);
          while (m_slots[slot].key) {
            slot = (slot + 1) & mask();
          }
        }
        m_slots[slot].key = key;
        ++m_size;
        return m_slots[slot].value;
      }

      //! Asks for the first cache lines of the table, ahead of a walk over it.
      void prefetchSlots() const {
        const char *start = reinterpret_cast<const char *>(m_slots.data());
        const std::size_t bytes = m_slots.size() * sizeof(Slot);
        for (std::size_t offset = 0; offset < bytes && offset < 256; offset += 64) {
          __builtin_prefetch(start + offset);
        }
      }

      //! Removes the key's entry; false when it has none.
      bool remove(const Key *key) {
        std::size_t hole = slotOf(key);
        if (hole == NotFound) {
          return false;
        }
        // Every entry after the hole whose probe started at or before it moves
        // into it, until an empty slot ends the run.
        for (std::size_t next = (hole + 1) & mask(); m_slots[next].key; next = (next + 1) & mask()) {
          const std::size_t home = firstSlot(m_slots[next].key);
          if (((next - home) & mask()) >= ((next - hole) & mask())) {
            m_slots[hole] = std::move(m_slots[next]);
            hole = next;
          }
        }
        m_slots[hole] = Slot();
        --m_size;
        if (m_size == 0) {
          m_slots.clear();
        }
        return true;
      }

      //! Calls the function with every key and value, in slot order.
      template <typename Function>
      void forEach(Function function) const {
        for (const Slot &slot : m_slots) {
          if (slot.key) {
            function(slot.key, slot.value);
          }
        }
      }

      void clear() {
        m_slots.clear();
        m_size = 0;
      }

    private:
      static constexpr std::size_t NotFound = ~std::size_t(0);

      struct Slot {
        Key *key = nullptr;
        Value value = Value();
      };

      static constexpr std::size_t SlotsPerLine = 64 / sizeof(Slot) > 0 ? 64 / sizeof(Slot) : 1;

      std::size_t mask() const { return m_slots.size() - 1; }

      //! Fibonacci hashing of the address: its low bits carry the allocator's alignment only.
      std::size_t firstSlot(const Key *key) const {
        const std::uint64_t mixed =
            (static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key)) >> 4) *
            0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(mixed >> (64 - m_bits));
      }

      std::size_t slotOf(const Key *key) const {
        if (m_size == 0 || !key) {
          return NotFound;
        }
        for (std::size_t slot = firstSlot(key);; slot = (slot + 1) & mask()) {
          if (m_slots[slot].key == key) {
            return slot;
          }
          if (!m_slots[slot].key) {
            return NotFound;
          }
        }
      }

      void grow() {
        std::vector<Slot> old;
        old.swap(m_slots);
        m_bits = old.empty() ? 2 : m_bits + 1;
        m_slots.resize(std::size_t(1) << m_bits);
        for (Slot &entry : old) {
          if (!entry.key) continue;
          std::size_t slot = firstSlot(entry.key);
          while (m_slots[slot].key) {
            slot = (slot + 1) & mask();
          }
          m_slots[slot] = std::move(entry);
        }
      }

      std::vector<Slot> m_slots;
      int m_bits = 0;
      int m_size = 0;
  };
}

#endif
