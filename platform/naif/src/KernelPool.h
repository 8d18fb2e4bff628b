#ifndef KernelPool_h
#define KernelPool_h

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "PoolAssignment.h"

namespace TaviNaif {

// The toolkit's kernel pool: named lists of numbers or of strings, filled by
// text kernels and by the pool's put routines. The pool remembers every
// change with the source it came from (a loaded kernel, or 0 for a program's
// assignment), so that unloading one kernel can rebuild the pool from the
// remaining sources in their original order. A program's assignments take
// part in the rebuild too, so unloading a kernel never loses them.
class KernelPool {
 public:
  struct Variable {
    bool numeric = true;
    std::vector<double> numbers;
    std::vector<std::string> strings;

    size_t size() const { return numeric ? numbers.size() : strings.size(); }
  };

  static const int ProgramSource = 0;

  KernelPool();

  const Variable *find(const std::string &name) const;
  // Applies the changes in order and remembers them under the source.
  void apply(int source, const std::vector<PoolAssignment> &changes);
  // Forgets every change made by the sources and rebuilds the pool; when
  // the rebuild fails (a remaining append no longer matches the type of
  // what it appends to) the pool and its history stay as they were.
  void removeSources(const std::set<int> &sources);
  void clear();
  // Grows with every change, so that derived tables know when to rebuild.
  uint64_t generation() const { return m_generation; }

 private:
  struct Change {
    int source;
    std::vector<PoolAssignment> assignments;
  };

  static void perform(std::unordered_map<std::string, Variable> &variables, const PoolAssignment &assignment);
  void forgetEarlierProgramChange(const std::vector<PoolAssignment> &changes);

  std::unordered_map<std::string, Variable> m_variables;
  std::vector<Change> m_history;
  uint64_t m_generation;
};

}

#endif
