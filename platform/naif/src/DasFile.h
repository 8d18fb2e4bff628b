#ifndef DasFile_h
#define DasFile_h

#include <cstdint>
#include <string>
#include <vector>

#include "KernelFileReader.h"

namespace TaviNaif {

// An open direct access segregated file (the container of DSK plate models),
// read-only, in either byte order. Opening it reads the file record and
// walks every directory record, so that the records of each data type are
// known by their logical addresses and every address a caller asks for is
// checked against what the file really holds before anything is read.
class DasFile {
 public:
  enum class Type { Character = 0, Double = 1, Integer = 2 };

  // Throws a ToolkitError naming the file when it is not a sound DAS file.
  explicit DasFile(const std::string &path);
  DasFile(const DasFile &) = delete;
  DasFile &operator=(const DasFile &) = delete;

  const std::string &path() const { return m_file.path(); }
  // The identification word, such as "DAS/DSK".
  const std::string &identification() const { return m_identification; }
  // The highest logical address of a type in use.
  int64_t lastAddress(Type type) const { return m_last[static_cast<int>(type)]; }

  // Words first..first+count-1 (1-based logical addresses) in this machine's
  // byte order; addresses outside the file's are refused.
  void readIntegers(int64_t first, int64_t count, int32_t *data) const;
  void readDoubles(int64_t first, int64_t count, double *data) const;

  [[noreturn]] void refuse(const char *code, const std::string &why) const;

 private:
  void readBytes(int64_t offset, size_t count, unsigned char *bytes) const;
  void readFileRecord();
  void readDirectories(int64_t firstDirectory);
  void checkRange(Type type, int64_t first, int64_t count) const;
  template <typename Word>
  void readWords(Type type, int64_t first, int64_t count, Word *data) const;

  KernelFileReader m_file;
  bool m_swap;
  std::string m_identification;
  // The records of each type in file order.
  std::vector<int64_t> m_records[3];
  int64_t m_last[3];
};

}

#endif
