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

}
