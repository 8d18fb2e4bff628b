#ifndef LoadedKernel_h
#define LoadedKernel_h

#include <string>
#include <vector>

namespace TaviNaif {

// One file in the kernel registry. A file loaded again is not listed twice:
// its load count grows, and unloading removes it when the count reaches 0.
// Binary kernels carry a handle by which their readers will find the open
// file; text kernels have handle 0. A meta-kernel remembers the files it
// loaded, so that unloading it unloads them once each.
struct LoadedKernel {
  enum class Type { Spk, Ck, Pck, Dsk, Ek, Text, Meta };

  static const char *typeName(Type type);

  int id = 0;
  std::string file;
  Type type = Type::Text;
  std::string source;
  int handle = 0;
  int loadCount = 1;
  std::vector<std::string> loadedFiles;

  bool isText() const { return type == Type::Text || type == Type::Meta; }
};

}

#endif
