#ifndef DasFileTable_h
#define DasFileTable_h

#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace TaviNaif {

class DasFile;
class DskSegment;

// The DAS files opened for reading, by handle. A file opened again gets
// its handle back and stays open until it has been closed as often as it
// was opened. The plate-model segments read from a file are kept with it,
// so that each is read and indexed once. Used under the toolkit mutex.
class DasFileTable {
 public:
  static DasFileTable &instance();

  int open(const std::string &path);
  void close(int handle);
  // Throws SPICE(NOSUCHHANDLE) for a handle that is not open.
  DasFile &file(int handle);
  // The type 2 segment with these components, read on first use.
  DskSegment &segment(int handle, int integerBase, int integerSize, int doubleBase, int doubleSize);

 private:
  struct Entry {
    std::string path;
    std::unique_ptr<DasFile> file;
    int opens = 0;
    std::map<std::tuple<int, int, int, int>, std::unique_ptr<DskSegment>> segments;
  };

  DasFileTable();
  ~DasFileTable();
  Entry &entry(int handle);

  std::map<int, Entry> m_entries;
  int m_nextHandle;
};

}

#endif
