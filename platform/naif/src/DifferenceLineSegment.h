#ifndef DifferenceLineSegment_h
#define DifferenceLineSegment_h

#include <vector>

#include "RecordCache.h"
#include "SpkSegment.h"

namespace TaviNaif {

// SPK types 1 and 21: modified difference arrays, one record per
// integration step, each valid up to its final epoch. Type 1 records have
// tables of 15 differences per component; type 21 stores its table size
// (at most 25) before the record count.
class DifferenceLineSegment : public SpkSegment {
 public:
  DifferenceLineSegment(DafFile &file, int type, int begin, int end, const std::string &name);

  void state(double et, double result[6]) override;

 private:
  DafFile &m_file;
  std::string m_name;
  int m_begin;
  int m_tableSize;
  int m_recordSize;
  std::vector<double> m_finalEpochs;
  RecordCache m_records;
};

}

#endif
