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
class PoolChanges {
 public:
  struct VariableChanges {
    std::string name;
    // Places in assignments(), in order.
    std::vector<size_t> assignments;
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

  const std::vector<PoolAssignment> &assignments() const { return m_assignments; }
  // In the order of their first assignment.
  const std::vector<VariableChanges> &variables() const { return m_variables; }

 private:
  std::vector<PoolAssignment> m_assignments;
  std::vector<VariableChanges> m_variables;
};

}

#endif
