/*
 * Gives the registry's entries their printable type names, the meta-kernel behind their latest
 * load, and the lookup of one load by its ID.
 */
#include "LoadedKernel.h"

namespace TaviNaif {

const char *LoadedKernel::typeName(Type type) {
  switch (type) {
    case Type::Spk:
      return "SPK";
    case Type::Ck:
      return "CK";
    case Type::Pck:
      return "PCK";
    case Type::Dsk:
      return "DSK";
    case Type::Ek:
      return "EK";
    case Type::Text:
      return "TEXT";
    case Type::Meta:
      return "META";
  }
  return "TEXT";
}

const std::string &LoadedKernel::source() const {
  // The function returns a reference, so the empty answer needs a string that outlives the call.
  static const std::string none;
  return loads.empty() ? none : loads.back().source;
}

LoadedKernel::Load *LoadedKernel::load(int id) {
  for (Load &candidate : loads) {
    if (candidate.id == id) {
      return &candidate;
    }
  }
  return nullptr;
}

}
