#ifndef PoolAssignment_h
#define PoolAssignment_h

#include <string>
#include <vector>

namespace TaviNaif {

// One change of the kernel pool as a text kernel or a program asked for it:
// "NAME = values" replaces, "NAME += values" appends, and an erasure removes
// the name (a meta-kernel's control variables are erased after use).
struct PoolAssignment {
  enum class Kind { Replace, Append, Erase };

  Kind kind = Kind::Replace;
  std::string name;
  bool numeric = true;
  std::vector<double> numbers;
  std::vector<std::string> strings;

  bool operator==(const PoolAssignment &other) const {
    return kind == other.kind && name == other.name && numeric == other.numeric && numbers == other.numbers &&
           strings == other.strings;
  }
};

}

#endif
