/*
 * Groups pool assignments by variable without copying them: their places are sorted by name, cut
 * into groups and laid out in one list. The flags gathered on the way let loadsThatMatter tell how
 * many repeated loads have to be applied.
 */
#include "PoolChanges.h"

#include <algorithm>
#include <numeric>

namespace TaviNaif {

// Of five loads, "+=" then "=" needs two, a leading "=" one, and appends alone all five; zero
// loads stay zero.
size_t PoolChanges::VariableChanges::loadsThatMatter(size_t loads) const {
  if (replacesFirst) {
    return std::min<size_t>(loads, 1);
  }
  return replacesSomewhere ? std::min<size_t>(loads, 2) : loads;
}

// Sorted by name and place, the places of each variable stand together in
// order; the groups are then put in the order of their first places.
PoolChanges::PoolChanges(std::vector<PoolAssignment> assignments) : m_assignments(std::move(assignments)) {
  std::vector<size_t> byName(m_assignments.size());
  std::iota(byName.begin(), byName.end(), size_t(0));
  std::sort(byName.begin(), byName.end(), [this](size_t left, size_t right) {
    int order = m_assignments[left].name.compare(m_assignments[right].name);
    // std::sort is not stable, so the place breaks ties and keeps a variable's assignments in
    // order.
    return order != 0 ? order < 0 : left < right;
  });
  // Where each variable's places begin in byName.
  std::vector<size_t> groups;
  for (size_t at = 0; at < byName.size(); ++at) {
    if (at == 0 || m_assignments[byName[at]].name != m_assignments[byName[at - 1]].name) {
      groups.push_back(at);
    }
  }
  // The first entry of a group is its smallest place, so comparing these entries gives the order
  // of first assignment.
  std::sort(groups.begin(), groups.end(), [&byName](size_t left, size_t right) { return byName[left] < byName[right]; });
  m_places.reserve(byName.size());
  m_variables.reserve(groups.size());
  for (size_t group : groups) {
    VariableChanges variable;
    variable.firstPlace = m_places.size();
    // An erasure counts as a replacement, since it too discards the earlier values.
    variable.replacesFirst = m_assignments[byName[group]].kind != PoolAssignment::Kind::Append;
    const std::string &name = m_assignments[byName[group]].name;
    for (size_t at = group; at < byName.size() && m_assignments[byName[at]].name == name; ++at) {
      m_places.push_back(byName[at]);
      variable.replacesSomewhere =
          variable.replacesSomewhere || m_assignments[byName[at]].kind != PoolAssignment::Kind::Append;
    }
    variable.places = m_places.size() - variable.firstPlace;
    m_variables.push_back(variable);
  }
}

}
