#include "PoolChanges.h"

#include <algorithm>
#include <unordered_map>

namespace TaviNaif {

size_t PoolChanges::VariableChanges::loadsThatMatter(size_t loads) const {
  if (replacesFirst) {
    return std::min<size_t>(loads, 1);
  }
  return replacesSomewhere ? std::min<size_t>(loads, 2) : loads;
}

PoolChanges::PoolChanges(std::vector<PoolAssignment> assignments) : m_assignments(std::move(assignments)) {
  std::unordered_map<std::string, size_t> places;
  for (size_t at = 0; at < m_assignments.size(); ++at) {
    const PoolAssignment &assignment = m_assignments[at];
    auto known = places.emplace(assignment.name, m_variables.size());
    bool replaces = assignment.kind != PoolAssignment::Kind::Append;
    if (known.second) {
      VariableChanges variable;
      variable.name = assignment.name;
      variable.replacesFirst = replaces;
      m_variables.push_back(variable);
    }
    VariableChanges &variable = m_variables[known.first->second];
    variable.assignments.push_back(at);
    variable.replacesSomewhere = variable.replacesSomewhere || replaces;
  }
}

}
