#ifndef KernelPool_h
#define KernelPool_h

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "PoolAssignment.h"
#include "PoolChanges.h"

namespace TaviNaif {

// The toolkit's kernel pool: named lists of numbers or of strings, filled by
// text kernels and by the pool's put routines.
//
// Each variable keeps its history: the loads that changed it, in load order,
// each with the changes it made (shared with the registry's record of the
// load). Loads of the same changes that follow one another in a variable's
// history, with no other change of that variable between them, are one run
// with a count, so that loading a file again and again adds nothing to the
// pool but counts. A variable's value is always what applying its history
// in order gives from its last replacement or erasure on; what comes before
// cannot change the value, only whether an append there still fits what it
// appends to. Taking loads back works out again only the variables those
// loads changed, each from its whole history, so its cost grows with the
// kernels loaded, not with how often they were loaded.
//
// A load is known by its stamp, which grows with every load, and by its
// changes: a run holds the stamps from its first to its last load (the
// ranges of a variable's runs follow one another without overlapping), and
// no stamp is taken back twice. A program's assignment replaces the whole
// variable and is never taken back, so it makes an earlier program
// assignment of the same variable forgotten, keeping the history from
// growing with programs that republish a value often.
//
// The pool is one per process and is used under the toolkit mutex only.
class KernelPool {
 public:
  struct Variable {
    bool numeric = true;
    std::vector<double> numbers;
    std::vector<std::string> strings;

    size_t size() const { return numeric ? numbers.size() : strings.size(); }
  };

  using Stamp = uint64_t;

  // One load to take back: its changes and its stamp.
  struct Load {
    std::shared_ptr<const PoolChanges> changes;
    Stamp stamp;
  };

  // The values a load gives the variables it changes, worked out against the
  // pool as it was; valid until the pool next changes.
  class Pending {
    friend class KernelPool;

    struct Outcome {
      // False when the variable keeps what it holds (a load again of the
      // changes that replace it first and made its last change).
      bool changes = true;
      bool present = false;
      Variable value;
    };

    std::shared_ptr<const PoolChanges> m_changes;
    // One for each of the changes' variables, in their order.
    std::vector<Outcome> m_outcomes;
  };

  KernelPool();

  const Variable *find(const std::string &name) const;
  // What the name would hold after the assignments were applied to the pool
  // as it is, which stays as it is; nothing when it would hold nothing.
  std::optional<Variable> valueAfter(const std::string &name, const std::vector<PoolAssignment> &assignments) const;
  // Throws the type mismatch of an append that does not fit what it appends
  // to, the pool left as it is.
  Pending prepare(std::shared_ptr<const PoolChanges> changes) const;
  Stamp commit(Pending pending);
  // A put routine's assignment.
  void assign(const PoolAssignment &assignment);
  // Takes the loads back, all or none: when a variable they changed can no
  // longer be worked out from the rest of its history (an append no longer
  // matches the type of what it appends to), nothing changes and the type
  // mismatch is thrown. Loads the pool no longer holds (cleared since) are
  // passed over.
  void remove(const std::vector<Load> &loads);
  void clear();
  // Grows with every change, so that derived tables know when to rebuild.
  uint64_t generation() const { return m_generation; }

 private:
  // Loads of one set of changes, one after another in a variable's history.
  struct Run {
    std::shared_ptr<const PoolChanges> changes;
    // This variable's place in changes->variables().
    size_t variable;
    Stamp first;
    Stamp last;
    size_t count;
    bool program;
  };

  struct Entry {
    bool present = false;
    Variable value;
    std::vector<Run> history;
  };

  static void perform(bool &present, Variable &value, const PoolAssignment &assignment);
  static void replay(const Run &run, bool &present, Variable &value);
  // False when the history does not hold the load.
  static bool takeOut(std::vector<Run> &history, const Load &load);
  static void joinAround(std::vector<Run> &history, size_t at);
  void record(Entry &entry, const std::shared_ptr<const PoolChanges> &changes, size_t variable, Stamp stamp,
              bool program);
  void forgetProgramAssignments(Entry &entry);

  std::unordered_map<std::string, Entry> m_entries;
  Stamp m_nextStamp;
  uint64_t m_generation;
};

}

#endif
