#ifndef GroupedStatistics_h
#define GroupedStatistics_h

#include <QMap>
#include <QString>
#include <QVector>

#include "Statistics.h"

namespace Tavi {
  /**
   * One Statistics accumulator per name, so that values collected under
   * labels (one per kind of residual in a network report, say) can be read
   * back by label. Copies share the accumulators until one side changes them.
   */
  class GroupedStatistics {
    public:
      GroupedStatistics();
      GroupedStatistics(const GroupedStatistics &other);
      ~GroupedStatistics();
      GroupedStatistics &operator=(const GroupedStatistics &other);

      void AddStatistic(const QString &name, const double &value);
      const Statistics &GetStatistics(const QString &name) const;
      QVector<QString> GetStatisticTypes() const;

    private:
      QMap<QString, Statistics> m_groupedStats;
  };
}

#endif
