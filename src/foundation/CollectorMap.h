#ifndef CollectorMap_h
#define CollectorMap_h

#include <iterator>
#include <map>
#include <utility>

#include <QString>

#include "IException.h"
#include "IString.h"

namespace Tavi {
  //! Orders keys by their own operator<.
  template <typename K> struct SimpleCompare {
    bool operator()(const K &a, const K &b) const {
      return a < b;
    }
  };

  //! Orders text keys by their lower-cased bytes, so keys differing only in case are equal.
  template <typename K> struct NoCaseStringCompare {
    bool operator()(const K &a, const K &b) const {
      const std::string lowerA = IString::DownCase(a);
      const std::string lowerB = IString::DownCase(b);
      // std::string compares through char_traits<char>, which compares as
      // unsigned characters, a proper prefix first.
      return lowerA.compare(lowerB) < 0;
    }
  };

  //! Leaves a value that leaves the map alone.
  template <typename T> struct NoopRemoval {
    void destroy(T *) const {
    }
  };

  //! Copies a value with its copy constructor.
  template <typename T> struct DefaultCopy {
    T copy(const T &value) const {
      return value;
    }
  };

  /**
   * A small sorted dictionary whose key order, treatment of removed values
   * and copying of values are chosen by policy classes. It keeps one entry
   * per key or several, and besides lookup by key gives positional access in
   * key order, which callers use to walk it. Values are held by value.
   */
  template <typename K, typename T,
            template <typename> class ComparePolicy = SimpleCompare,
            template <typename> class RemovalPolicy = NoopRemoval,
            template <typename> class CopyPolicy = DefaultCopy>
  class CollectorMap : public RemovalPolicy<T>, public CopyPolicy<T> {
    public:
      enum KeyMode {
        UniqueKeys = 0,   //!< at most one entry per key
        RepeatedKeys = 1  //!< several entries may share a key
      };

      using CollectorList = std::multimap<K, T, ComparePolicy<K>>;

      explicit CollectorMap(KeyMode mode = UniqueKeys) : m_keyMode(mode) {
      }

      CollectorMap(const CollectorMap &other) : m_keyMode(other.m_keyMode) {
        for (const auto &entry : other.m_list) {
          m_list.insert(m_list.end(), std::make_pair(entry.first, this->copy(entry.second)));
        }
      }

      CollectorMap &operator=(const CollectorMap &other) {
        if (this != &other) {
          CollectorMap copied(other);
          std::swap(m_keyMode, copied.m_keyMode);
          m_list.swap(copied.m_list);
        }
        return *this;
      }

      virtual ~CollectorMap() {
        selfDestruct();
      }

      int size() const {
        return static_cast<int>(m_list.size());
      }

      //! Adds a value; with unique keys it replaces any entry of an equal key (and the key's spelling).
      void add(const K &key, const T &value) {
        if (m_keyMode == UniqueKeys) {
          remove(key);
        }
        // A multimap inserts after the entries of an equal key, which keeps
        // repeated keys in the order they were added.
        m_list.insert(std::make_pair(key, this->copy(value)));
      }

      bool exists(const K &key) const {
        return m_list.find(key) != m_list.end();
      }

      T &get(const K &key) {
        auto found = m_list.find(key);
        if (found == m_list.end()) {
          throw IException(IException::ProgrammerError, "Requested value does not exist!",
                           TAVI_FILEINFO);
        }
        return found->second;
      }

      const T &get(const K &key) const {
        auto found = m_list.find(key);
        if (found == m_list.end()) {
          throw IException(IException::ProgrammerError, "Requested value does not exist!",
                           TAVI_FILEINFO);
        }
        return found->second;
      }

      //! The key at a position in key order (0 is the first).
      const K &key(int nth) const {
        if (nth < 0 || nth >= size()) {
          throw IException(IException::ProgrammerError,
                           "Requested key index (" + QString::number(nth) + ") out of range",
                           TAVI_FILEINFO);
        }
        return std::next(m_list.begin(), nth)->first;
      }

      //! The value at a position in key order (0 is the first).
      T &getNth(int nth) {
        return std::next(m_list.begin(), checkedIndex(nth))->second;
      }

      const T &getNth(int nth) const {
        return std::next(m_list.begin(), checkedIndex(nth))->second;
      }

      //! Removes every entry of an equal key; returns how many were removed.
      int remove(const K &key) {
        auto range = m_list.equal_range(key);
        int removed = 0;
        for (auto entry = range.first; entry != range.second; ++entry) {
          this->destroy(&entry->second);
          removed++;
        }
        m_list.erase(range.first, range.second);
        return removed;
      }

    private:
      int checkedIndex(int nth) const {
        if (nth < 0 || nth >= size()) {
          throw IException(IException::ProgrammerError,
                           "Requested index (" + QString::number(nth) + ") out of range",
                           TAVI_FILEINFO);
        }
        return nth;
      }

      void selfDestruct() {
        for (auto &entry : m_list) {
          this->destroy(&entry.second);
        }
        m_list.clear();
      }

      KeyMode m_keyMode;
      CollectorList m_list;
  };
}

#endif
