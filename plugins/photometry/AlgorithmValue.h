#ifndef AlgorithmValue_h
#define AlgorithmValue_h

#include "IString.h"
#include "PhotometricAlgorithm.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Tavi {
  //! A number of the object's Algorithm group, or the fallback when the keyword is absent.
  inline double algorithmValue(Pvl &pvl, const char *object, const char *keyword,
                               double fallback) {
    const PvlGroup &algorithm = PhotometricAlgorithm::group(pvl, object);
    return algorithm.hasKeyword(keyword) ? toDouble(algorithm[keyword][0]) : fallback;
  }
}

#endif
