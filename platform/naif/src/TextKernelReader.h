#ifndef TextKernelReader_h
#define TextKernelReader_h

#include <string>
#include <vector>

#include "PoolAssignment.h"

namespace TaviNaif {

// Reads the assignments of a text kernel: everything outside \begindata ...
// \begintext blocks is comment; inside, NAME = value or NAME += value, where
// a value is one item or a parenthesised list over any number of lines, and
// an item is a number (E or D exponent), a quoted string (a doubled quote
// stands for one) or an "@" date, stored as formal seconds past J2000. The
// whole text is read before anything reaches the pool, and the first fault
// is a ToolkitError naming the file and line. Lines end in LF or CR LF; a
// file with a line that ends in CR alone is refused.
class TextKernelReader {
 public:
  //! The path names the file in messages; the loader reads its text.
  explicit TextKernelReader(const std::string &path);

  std::vector<PoolAssignment> readText(const std::string &text) const;

 private:
  void requireLineEnds(const std::string &text) const;

  std::string m_path;
};

}

#endif
