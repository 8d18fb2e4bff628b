/*
 * Keeps a map from name to accumulator: adding a value creates a missing entry, whereas reading an
 * unknown name throws and leaves the map unchanged.
 */
#include "GroupedStatistics.h"

#include "IException.h"

namespace Tavi {

  GroupedStatistics::GroupedStatistics() = default;

  GroupedStatistics::GroupedStatistics(const GroupedStatistics &other)
      : m_groupedStats(other.m_groupedStats) {
  }

  GroupedStatistics::~GroupedStatistics() = default;

  GroupedStatistics &GroupedStatistics::operator=(const GroupedStatistics &other) {
    m_groupedStats = other.m_groupedStats;
    return *this;
  }

  //! Adds the value under the name, starting an accumulator on first use.
  void GroupedStatistics::AddStatistic(const QString &name, const double &value) {
    auto found = m_groupedStats.find(name);
    if (found == m_groupedStats.end()) {
      // insert returns an iterator to the new entry, so the value is added below without a second
      // lookup.
      found = m_groupedStats.insert(name, Statistics());
    }
    found.value().AddData(value);
  }

  const Statistics &GroupedStatistics::GetStatistics(const QString &name) const {
    auto found = m_groupedStats.constFind(name);
    if (found == m_groupedStats.constEnd()) {
      throw IException(IException::ProgrammerError,
                       name + " passed to GetStats but does not exist within the map",
                       TAVI_FILEINFO);
    }
    // The reference points into the map, so it must not outlive this object or an assignment to
    // it.
    return found.value();
  }

  //! Every name, in the map's order.
  QVector<QString> GroupedStatistics::GetStatisticTypes() const {
    // Keys ascend by QString's case-sensitive comparison, so "B" comes before "a".
    return m_groupedStats.keys().toVector();
  }
}
