#ifndef ChebyshevSegment_h
#define ChebyshevSegment_h

#include <string>
#include <vector>

#include "RecordCache.h"
#include "SpkSegment.h"

namespace TaviNaif {

// SPK types 2 and 3 (and binary PCK type 2): records of Chebyshev series
// over equal intervals. Type 2 holds three series whose derivatives give the
// velocity; type 3 holds six, the last three the velocity itself. The data
// end with the start of the first interval, the interval length, the record
// size and the record count.
class ChebyshevSegment : public SpkSegment {
 public:
  ChebyshevSegment(DafFile &file, int type, int begin, int end, const std::string &name);

  void state(double et, double result[6]) override;

 private:
  DafFile &m_file;
  std::string m_name;
  int m_begin;
  int m_series;
  double m_start;
  double m_length;
  int m_recordSize;
  int m_recordCount;
  int m_coefficients;
  RecordCache m_records;
};

}

#endif
