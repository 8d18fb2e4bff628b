#ifndef RecordCache_h
#define RecordCache_h

#include <vector>

namespace TaviNaif {

class DafFile;

// The one record of fixed size a segment reader used last, so that
// requests within one record read the file once.
class RecordCache {
 public:
  // The words of record `index` (0-based) of the records of recordSize
  // words from firstWord on.
  const double *record(DafFile &file, int firstWord, int recordSize, int index);

 private:
  int m_index = -1;
  std::vector<double> m_words;
};

}

#endif
