/*
 * Works a load's effect out first and stores it second: prepare computes each outcome without
 * touching the pool and may throw, then commit moves the outcomes in and extends each variable's
 * history under a new stamp. A program's assignment takes the same preparation inside assign.
 * Taking loads back trims copies of the histories, replays them from nothing and puts the results
 * in place only once every replay has succeeded.
 */
#include "KernelPool.h"

#include <algorithm>

#include "ToolkitError.h"

namespace TaviNaif {

KernelPool::KernelPool() : m_nextStamp(1), m_generation(0) {}

const KernelPool::Variable *KernelPool::find(const std::string &name) const {
  auto found = m_entries.find(name);
  // An erased variable can still have an entry, kept for its history, so finding the entry is not
  // enough.
  return found == m_entries.end() || !found->second.present ? nullptr : &found->second.value;
}

std::optional<KernelPool::Variable> KernelPool::valueAfter(const std::string &name,
                                                           const std::vector<PoolAssignment> &assignments) const {
  const Variable *held = find(name);
  bool present = held != nullptr;
  // The assignments run on a copy: a held list "a" with "b" appended answers "a", "b" while the
  // pool still holds "a".
  Variable value = present ? *held : Variable();
  for (const PoolAssignment &assignment : assignments) {
    if (assignment.name == name) {
      perform(present, value, assignment);
    }
  }
  return present ? std::optional<Variable>(std::move(value)) : std::nullopt;
}

KernelPool::Pending KernelPool::prepare(std::shared_ptr<const PoolChanges> changes) const {
  Pending pending;
  pending.m_outcomes.resize(changes->variables().size());
  for (size_t at = 0; at < changes->variables().size(); ++at) {
    const PoolChanges::VariableChanges &variable = changes->variables()[at];
    Pending::Outcome &outcome = pending.m_outcomes[at];
    auto found = m_entries.find(changes->name(variable));
    // When these same changes were the variable's last and begin by replacing it, applying them
    // again would end in the value it has now, so the work is skipped. The test compares pointers:
    // equal assignments count only when the caller shares one PoolChanges object.
    if (found != m_entries.end() && variable.replacesFirst && !found->second.history.empty() &&
        found->second.history.back().changes == changes) {
      outcome.changes = false;
      continue;
    }
    // What a first replacement or erasure leaves owes nothing to what was there.
    if (found != m_entries.end() && found->second.present && !variable.replacesFirst) {
      outcome.present = true;
      outcome.value = found->second.value;
    }
    changes->forEachAssignment(variable, [&outcome](const PoolAssignment &assignment) {
      perform(outcome.present, outcome.value, assignment);
    });
  }
  pending.m_changes = std::move(changes);
  return pending;
}

KernelPool::Stamp KernelPool::commit(Pending pending) {
  Stamp stamp = m_nextStamp++;
  const std::vector<PoolChanges::VariableChanges> &variables = pending.m_changes->variables();
  for (size_t at = 0; at < variables.size(); ++at) {
    Entry &entry = m_entries[pending.m_changes->name(variables[at])];
    Pending::Outcome &outcome = pending.m_outcomes[at];
    // A value the load would only repeat stays in place, but the load is still recorded below, so
    // that it can be taken back by its stamp.
    if (outcome.changes) {
      entry.present = outcome.present;
      entry.value = std::move(outcome.value);
    }
    record(entry, pending.m_changes, at, stamp, false);
  }
  ++m_generation;
  return stamp;
}

void KernelPool::assign(const PoolAssignment &assignment) {
  auto changes = std::make_shared<const PoolChanges>(std::vector<PoolAssignment>{assignment});
  // Prepared before the entry or its history is touched, so a type mismatch leaves both as they
  // were. The changes object is new, so no run can match it and the outcome is worked out in full.
  Pending pending = prepare(changes);
  Entry &entry = m_entries[assignment.name];
  forgetProgramAssignments(entry);
  entry.present = pending.m_outcomes.front().present;
  entry.value = std::move(pending.m_outcomes.front().value);
  record(entry, changes, 0, m_nextStamp++, true);
  ++m_generation;
}

void KernelPool::remove(const std::vector<Load> &loads) {
  // The histories the loads leave, worked out beside the pool's own.
  std::unordered_map<std::string, Entry> left;
  for (const Load &load : loads) {
    if (!load.changes) {
      continue;
    }
    const std::vector<PoolChanges::VariableChanges> &variables = load.changes->variables();
    for (size_t at = 0; at < variables.size(); ++at) {
      const std::string &name = load.changes->name(variables[at]);
      auto held = m_entries.find(name);
      if (held == m_entries.end()) {
        continue;
      }
      auto worked = left.find(name);
      // A further load that changed the same variable goes on from the copy already trimmed;
      // starting from the pool's history again would bring the earlier one back.
      std::vector<Run> history = worked != left.end() ? worked->second.history : held->second.history;
      if (takeOut(history, load)) {
        left[name].history = std::move(history);
      }
    }
  }
  // Each new entry starts absent and empty, and a type mismatch thrown here comes before m_entries
  // is changed.
  for (auto &entry : left) {
    for (const Run &run : entry.second.history) {
      replay(run, entry.second.present, entry.second.value);
    }
  }
  for (auto &entry : left) {
    if (entry.second.history.empty()) {
      m_entries.erase(entry.first);
    }
    else {
      m_entries[entry.first] = std::move(entry.second);
    }
  }
  ++m_generation;
}

void KernelPool::clear() {
  // The stamp counter is not reset, so a load from before the clear cannot match a run recorded
  // after it.
  m_entries.clear();
  ++m_generation;
}

void KernelPool::perform(bool &present, Variable &value, const PoolAssignment &assignment) {
  if (assignment.kind == PoolAssignment::Kind::Erase) {
    present = false;
    value = Variable();
    return;
  }
  // An append to an absent variable starts it and sets its type; only an append to a present one
  // has a type to match.
  if (assignment.kind == PoolAssignment::Kind::Replace || !present) {
    present = true;
    value.numeric = assignment.numeric;
    value.numbers = assignment.numbers;
    value.strings = assignment.strings;
    return;
  }
  if (value.numeric != assignment.numeric) {
    throw ToolkitError("SPICE(TYPEMISMATCH)",
                       "Values appended to the kernel variable [" + assignment.name +
                           "] are not of the type it already holds.");
  }
  value.numbers.insert(value.numbers.end(), assignment.numbers.begin(), assignment.numbers.end());
  value.strings.insert(value.strings.end(), assignment.strings.begin(), assignment.strings.end());
}

void KernelPool::replay(const Run &run, bool &present, Variable &value) {
  const PoolChanges::VariableChanges &variable = run.changes->variables()[run.variable];
  for (size_t load = variable.loadsThatMatter(run.count); load > 0; --load) {
    run.changes->forEachAssignment(
        variable, [&present, &value](const PoolAssignment &assignment) { perform(present, value, assignment); });
  }
}

// The run that holds the load is the last one that begins at or before its
// stamp; it holds the load when its range reaches the stamp and it has the
// load's changes.
bool KernelPool::takeOut(std::vector<Run> &history, const Load &load) {
  // With runs of stamps 1 to 3 and 5 to 9, stamp 7 finds the second run, whose count drops while
  // its range stays. Stamp 4 finds the first, whose last stamp is 3, so the load is not held.
  auto after = std::upper_bound(history.begin(), history.end(), load.stamp,
                                [](Stamp stamp, const Run &run) { return stamp < run.first; });
  if (after == history.begin()) {
    return false;
  }
  auto run = after - 1;
  if (run->changes != load.changes || load.stamp > run->last || run->program) {
    return false;
  }
  if (--run->count == 0) {
    size_t at = static_cast<size_t>(run - history.begin());
    history.erase(run);
    joinAround(history, at);
  }
  return true;
}

// Runs of the same changes that meet once what stood between them is gone
// become one.
void KernelPool::joinAround(std::vector<Run> &history, size_t at) {
  if (at == 0 || at >= history.size()) {
    return;
  }
  Run &before = history[at - 1];
  const Run &next = history[at];
  // Taking B out of A(1), B(2), A(3 to 4) leaves one A run with stamps 1 to 4 and count 3. The
  // name next refers into the vector, so its fields are read before the erase.
  if (before.changes == next.changes && !before.program && !next.program) {
    before.count += next.count;
    before.last = next.last;
    history.erase(history.begin() + static_cast<std::ptrdiff_t>(at));
  }
}

void KernelPool::record(Entry &entry, const std::shared_ptr<const PoolChanges> &changes, size_t variable,
                        Stamp stamp, bool program) {
  if (!program && !entry.history.empty() && entry.history.back().changes == changes) {
    Run &run = entry.history.back();
    ++run.count;
    run.last = stamp;
    return;
  }
  entry.history.push_back(Run{changes, variable, stamp, stamp, 1, program});
}

void KernelPool::forgetProgramAssignments(Entry &entry) {
  for (size_t at = 0; at < entry.history.size();) {
    if (entry.history[at].program) {
      entry.history.erase(entry.history.begin() + static_cast<std::ptrdiff_t>(at));
      // The index stays put because the erase moved the following run into this place; if that run
      // is joined to the one before, the run after it is here instead.
      joinAround(entry.history, at);
    }
    else {
      ++at;
    }
  }
}

}
