#ifndef LoadedKernel_h
#define LoadedKernel_h

#include <memory>
#include <string>
#include <vector>

namespace TaviNaif {

class BinaryKernel;

// One file in the kernel registry. A file loaded again is not listed twice:
// it records one more load, and unloading takes back the most recent load,
// removing the file when none is left. Each load of a text kernel has its
// own source of pool changes (so a repeated load makes its values win again,
// and taking it back restores what was there); each load of a meta-kernel
// remembers the files it loaded. SPK, CK and binary PCK files carry their open
// file and a handle by which the DAF routines find it; text kernels have
// handle 0.
struct LoadedKernel {
  enum class Type { Spk, Ck, Pck, Dsk, Ek, Text, Meta };

  struct Load {
    int poolSource = 0;
    std::vector<std::string> loadedFiles;
  };

  static const char *typeName(Type type);

  std::string file;
  Type type = Type::Text;
  std::string source;
  int handle = 0;
  std::vector<Load> loads;
  std::shared_ptr<BinaryKernel> binary;

  bool isText() const { return type == Type::Text || type == Type::Meta; }
};

}

#endif
