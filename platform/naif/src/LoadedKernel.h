#ifndef LoadedKernel_h
#define LoadedKernel_h

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TaviNaif {

class BinaryKernel;
class PoolChanges;

// One file in the kernel registry. A file loaded again is not listed twice:
// it records one more load, and unloading takes back the most recent load,
// removing the file when none is left. Each load of a text kernel is a load
// of its own in the pool (so a repeated load makes its values win again, and
// taking it back restores what was there), sharing its changes with the
// file's load before it while the file holds the same text. Each load of a
// meta-kernel remembers exactly the loads it made, so that unloading it
// takes back those and no later load of the same files. SPK, CK and binary
// PCK files carry their open file and a handle by which the DAF routines
// find it; text kernels have handle 0.
struct LoadedKernel {
  enum class Type { Spk, Ck, Pck, Dsk, Ek, Text, Meta };

  struct Load {
    int id = 0;
    // The meta-kernel that made this load, empty for a direct one.
    std::string source;
    // A text kernel's changes of the pool and the pool's stamp of the load;
    // none for a binary kernel.
    std::shared_ptr<const PoolChanges> changes;
    uint64_t stamp = 0;
    // The loads this meta-kernel load made, by file and load.
    std::vector<std::pair<std::string, int>> loadsMade;
  };

  static const char *typeName(Type type);

  std::string file;
  Type type = Type::Text;
  int handle = 0;
  std::vector<Load> loads;
  std::shared_ptr<BinaryKernel> binary;

  // The meta-kernel that made the most recent load still in force.
  const std::string &source() const;
  Load *load(int id);
  bool isText() const { return type == Type::Text || type == Type::Meta; }
};

}

#endif
