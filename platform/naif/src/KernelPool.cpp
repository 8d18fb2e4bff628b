#include "KernelPool.h"

#include <algorithm>

#include "ToolkitError.h"

namespace TaviNaif {

KernelPool::KernelPool() : m_generation(0) {}

const KernelPool::Variable *KernelPool::find(const std::string &name) const {
  auto found = m_variables.find(name);
  return found == m_variables.end() ? nullptr : &found->second;
}

void KernelPool::apply(int source, const std::vector<PoolAssignment> &changes) {
  if (source == ProgramSource) {
    forgetEarlierProgramChange(changes);
  }
  for (const PoolAssignment &assignment : changes) {
    perform(m_variables, assignment);
  }
  m_history.push_back(Change{source, changes});
  ++m_generation;
}

void KernelPool::removeSources(const std::set<int> &sources) {
  if (sources.empty()) {
    return;
  }
  auto removed = [&sources](const Change &change) { return sources.count(change.source) > 0; };
  std::unordered_map<std::string, Variable> rebuilt;
  for (const Change &change : m_history) {
    if (!removed(change)) {
      for (const PoolAssignment &assignment : change.assignments) {
        perform(rebuilt, assignment);
      }
    }
  }
  m_history.erase(std::remove_if(m_history.begin(), m_history.end(), removed), m_history.end());
  m_variables.swap(rebuilt);
  ++m_generation;
}

void KernelPool::clear() {
  m_variables.clear();
  m_history.clear();
  ++m_generation;
}

void KernelPool::perform(std::unordered_map<std::string, Variable> &variables, const PoolAssignment &assignment) {
  if (assignment.kind == PoolAssignment::Kind::Erase) {
    variables.erase(assignment.name);
    return;
  }
  auto found = variables.find(assignment.name);
  if (assignment.kind == PoolAssignment::Kind::Replace || found == variables.end()) {
    Variable &variable = variables[assignment.name];
    variable.numeric = assignment.numeric;
    variable.numbers = assignment.numbers;
    variable.strings = assignment.strings;
    return;
  }
  Variable &variable = found->second;
  if (variable.numeric != assignment.numeric) {
    throw ToolkitError("SPICE(TYPEMISMATCH)",
                       "Values appended to the kernel variable [" + assignment.name +
                           "] are not of the type it already holds.");
  }
  variable.numbers.insert(variable.numbers.end(), assignment.numbers.begin(),
                          assignment.numbers.end());
  variable.strings.insert(variable.strings.end(), assignment.strings.begin(),
                          assignment.strings.end());
}

// A program's assignment replaces the whole variable, so an earlier program
// assignment of the same single name can no longer matter; dropping it keeps
// the history from growing with programs that republish values often.
void KernelPool::forgetEarlierProgramChange(const std::vector<PoolAssignment> &changes) {
  if (changes.size() != 1 || changes.front().kind != PoolAssignment::Kind::Replace) {
    return;
  }
  const std::string &name = changes.front().name;
  m_history.erase(std::remove_if(m_history.begin(), m_history.end(),
                                 [&name](const Change &change) {
                                   return change.source == ProgramSource &&
                                          change.assignments.size() == 1 &&
                                          change.assignments.front().name == name;
                                 }),
                  m_history.end());
}

}
