#ifndef LinearProbingTable_h
#define LinearProbingTable_h

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Tavi {
  /**
   * The one table under a network's indexes of points by id and of image
   * nodes by serial number: open addressing with linear probing over a
   * power-of-two table of slots, doubled (from 16) before an entry would
   * make it more than LoadNumerator / LoadDenominator full. A probe starts
   * at the slot named by the top bits of the hash times the 64-bit golden
   * ratio, which spreads texts whose hashes differ in a few bits only, and
   * walks forward, wrapping at the end, until an empty slot ends the run.
   * Removal shifts the entries behind the removed one back, so no
   * tombstones are left and every entry stays in the run of its first slot.
   *
   * The table knows nothing of keys. The slot type holds an entry and the
   * hash it was entered under, and says which slots are empty; a look-up
   * names a hash and a test of an entry, which the table asks only of the
   * entries of its run with that hash. The test is a template argument
   * (a lambda in practice), so that it compiles into the probe loop: the
   * indexes over the table are on the hot path of loading a network of a
   * million measures.
   *
   * Slot must be movable and give
   *   - a default-constructed empty slot,
   *   - `bool holdsEntry() const`, false for an empty slot, and
   *   - `std::uint64_t probeHash() const`, the hash the entry was entered under.
   *
   * The slots' order follows from the hashes and the history of entries
   * and removals; the table is never walked, so no caller sees it.
   * The table owns its slots, not what they point to. One thread at a
   * time, as the network that holds it.
   */
  template <typename Slot, std::size_t LoadNumerator, std::size_t LoadDenominator>
  class LinearProbingTable {
    public:
      int size() const { return m_size; }
      bool isEmpty() const { return m_size == 0; }

      //! The first entry of the hash that the test accepts, or null.
      template <typename Accepts>
      const Slot *find(std::uint64_t hash, Accepts accepts) const {
        const std::size_t slot = slotOf(hash, accepts);
        return slot == NotFound ? nullptr : &m_slots[slot];
      }

      //! Asks for the slot where a look-up of the hash starts. Changes nothing.
      void prefetch(std::uint64_t hash) const {
        if (m_slots.empty()) return;
        const Slot *slot = &m_slots[home(hash)];
        __builtin_prefetch(slot);
        // GCC drops a prefetch whose address nothing else uses once the call
        // is inlined; the empty statement uses it.
        asm volatile("" : : "r"(slot));
      }

      //! Enters the slot's entry, which the caller has seen that no entry matches.
      void insert(Slot &&entry) {
        if (LoadDenominator * (std::size_t(m_size) + 1) > LoadNumerator * m_slots.size()) {
          grow();
        }
        place(std::move(entry));
        ++m_size;
      }

      //! Removes the first entry of the hash that the test accepts; false when there is none.
      template <typename Accepts>
      bool remove(std::uint64_t hash, Accepts accepts) {
        std::size_t hole = slotOf(hash, accepts);
        if (hole == NotFound) {
          return false;
        }
        // Every entry after the hole whose probe started at or before it
        // moves into it, until an empty slot ends the run.
        for (std::size_t next = (hole + 1) & mask(); m_slots[next].holdsEntry();
             next = (next + 1) & mask()) {
          const std::size_t start = home(m_slots[next].probeHash());
          if (((next - start) & mask()) >= ((next - hole) & mask())) {
            m_slots[hole] = std::move(m_slots[next]);
            hole = next;
          }
        }
        m_slots[hole] = Slot();
        --m_size;
        return true;
      }

      //! Empties the table and gives its slots back.
      void clear() {
        std::vector<Slot>().swap(m_slots);
        m_bits = 0;
        m_size = 0;
      }

      void swap(LinearProbingTable &other) {
        m_slots.swap(other.m_slots);
        std::swap(m_bits, other.m_bits);
        std::swap(m_size, other.m_size);
      }

    private:
      static constexpr std::size_t NotFound = ~std::size_t(0);
      static constexpr int FirstBits = 4;

      std::size_t mask() const { return m_slots.size() - 1; }

      std::size_t home(std::uint64_t hash) const {
        return static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15ull) >> (64 - m_bits));
      }

      template <typename Accepts>
      std::size_t slotOf(std::uint64_t hash, Accepts &accepts) const {
        if (m_size == 0) {
          return NotFound;
        }
        for (std::size_t slot = home(hash); m_slots[slot].holdsEntry(); slot = (slot + 1) & mask()) {
          const Slot &entry = m_slots[slot];
          if (entry.probeHash() == hash && accepts(entry)) {
            return slot;
          }
        }
        return NotFound;
      }

      void place(Slot &&entry) {
        std::size_t slot = home(entry.probeHash());
        while (m_slots[slot].holdsEntry()) {
          slot = (slot + 1) & mask();
        }
        m_slots[slot] = std::move(entry);
      }

      void grow() {
        const int bits = m_bits == 0 ? FirstBits : m_bits + 1;
        std::vector<Slot> old(std::size_t(1) << bits);
        old.swap(m_slots);
        m_bits = bits;
        for (Slot &entry : old) {
          if (entry.holdsEntry()) place(std::move(entry));
        }
      }

      std::vector<Slot> m_slots;
      int m_bits = 0;
      int m_size = 0;
  };
}

#endif
