#ifndef PoolChanges_h
#define PoolChanges_h

#include <string>
#include <vector>

#include "PoolAssignment.h"

namespace TaviNaif {

// What one load of a text kernel, or one call of a put routine, asks of the
// kernel pool: the assignments in order and, for each variable they touch,
// that variable's own assignments. Made once for each text a file holds and
// shared, never changed, by every load of that text, so that a file loaded
// again keeps no further copy of what it assigns.
//
// A variable's assignments are kept as their places in assignments(), all
// variables' places in one list, so that making the changes of a kernel
// costs a few allocations, not some for each variable.
class PoolChanges {
 public:
  struct VariableChanges {
    // Where the variable's places stand in the list of places.
    size_t firstPlace = 0;
    size_t places = 0;
    // The first of them replaces or erases, so what the variable held before
    // plays no part.
    bool replacesFirst = false;
    // One of them replaces or erases.
    bool replacesSomewhere = false;

    // How many of `loads` loads of these changes, one right after another,
    // must be applied to give what all of them give, type checks included:
    // after one load that replaces first, another changes nothing; after two
    // that replace later on, a third meets what the second met; appends
    // alone add their values at every load.
    size_t loadsThatMatter(size_t loads) const;
  };

  explicit PoolChanges(std::vector<PoolAssignment> assignments);
  // The variables refer to the assignments by their places.
  PoolChanges(const PoolChanges &) = delete;
  PoolChanges &operator=(const PoolChanges &) = delete;

  const std::vector<PoolAssignment> &assignments() const { return m_assignments; }
  // In the order of their first assignment.
  const std::vector<VariableChanges> &variables() const { return m_variables; }
  const std::string &name(const VariableChanges &variable) const {
    return m_assignments[m_places[variable.firstPlace]].name;
  }
  // Calls apply with each of the variable's assignments, in order.
  template <typename Apply>
  void forEachAssignment(const VariableChanges &variable, Apply apply) const {
    for (size_t at = variable.firstPlace; at < variable.firstPlace + variable.places; ++at) {
      apply(m_assignments[m_places[at]]);
    }
  }

 private:
  std::vector<PoolAssignment> m_assignments;
  // The places of each variable's assignments in order, variable after
  // variable in the order of m_variables.
  std::vector<size_t> m_places;
  std::vector<VariableChanges> m_variables;
};

}

#endif
