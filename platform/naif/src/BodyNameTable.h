#ifndef BodyNameTable_h
#define BodyNameTable_h

#include <cstdint>
#include <map>
#include <string>

namespace TaviNaif {

class KernelPool;

// Body names and NAIF ID codes: the built-in table of barycentres, the Sun,
// planets, satellites, asteroids, comets and spacecraft, with the pairs of
// NAIF_BODY_NAME / NAIF_BODY_CODE from the kernel pool taking precedence
// (later pairs over earlier ones). Names compare upper-cased, trimmed and
// with runs of blanks squeezed to one.
class BodyNameTable {
 public:
  // Rebuilds the kernel part when the pool has changed.
  void update(const KernelPool &pool);
  bool code(const std::string &name, int &code) const;
  bool name(int code, std::string &name) const;

 private:
  std::map<std::string, int> m_kernelCodes;
  std::map<int, std::string> m_kernelNames;
  uint64_t m_generation = UINT64_MAX;
};

}

#endif
