#ifndef DafFile_h
#define DafFile_h

#include <cstdint>
#include <string>
#include <vector>

#include "KernelFileReader.h"

namespace TaviNaif {

// An open double precision array file (the container of SPK, CK and binary
// PCK kernels), read-only. Opening it reads the file record (either byte
// order: a file of the other order is swapped as it is read) and walks the
// summary records, so that a damaged or truncated file is refused before it
// is used and the segment descriptors never have to be read again. Segment
// data are read on demand through a small cache of blocks, since a real
// ephemeris runs to hundreds of megabytes.
class DafFile {
 public:
  // A segment's summary as dafgs_c hands it out: the double components,
  // then the integer components packed two to a double in this machine's
  // byte order, the last two being the first and last word of its data.
  struct Segment {
    std::vector<double> summary;
    std::string name;
  };

  // Throws a ToolkitError naming the file when it is not a sound DAF.
  explicit DafFile(const std::string &path);
  DafFile(const DafFile &) = delete;
  DafFile &operator=(const DafFile &) = delete;

  const std::string &path() const { return m_file.path(); }
  // The identification word, such as "DAF/SPK" or "NAIF/DAF".
  const std::string &identification() const { return m_identification; }
  const std::string &internalName() const { return m_internalName; }
  int doubleComponents() const { return m_nd; }
  int integerComponents() const { return m_ni; }
  const std::vector<Segment> &segments() const { return m_segments; }

  // Words begin..end (1-based, inclusive) in this machine's byte order.
  void read(int begin, int end, double *data);
  // The lines of the comment area.
  std::vector<std::string> comments() const;

  static void unpack(const double *summary, int nd, int ni, double *dc, int *ic);

 private:
  struct Block {
    int64_t index = -1;
    std::vector<double> words;
  };

  void readBytes(int64_t offset, size_t count, unsigned char *bytes) const;
  void readFileRecord();
  void readSummaries();
  void checkAddresses(const Segment &segment) const;
  int32_t integerAt(const unsigned char *bytes) const;
  double doubleAt(const unsigned char *bytes) const;
  const Block &block(int64_t index);
  [[noreturn]] void refuse(const char *code, const std::string &why) const;

  KernelFileReader m_file;
  bool m_swap;
  std::string m_identification;
  std::string m_internalName;
  int m_nd;
  int m_ni;
  int m_forward;
  int m_backward;
  int m_free;
  std::vector<Segment> m_segments;
  std::vector<Block> m_blocks;
};

}

#endif
