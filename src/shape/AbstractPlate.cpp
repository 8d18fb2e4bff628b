#include "AbstractPlate.h"

#include "Intercept.h"

namespace Tavi {
  AbstractPlate::AbstractPlate() {
  }

  AbstractPlate::~AbstractPlate() {
  }

  QString AbstractPlate::name() const {
    return "AbstractPlate";
  }

  Intercept *AbstractPlate::construct(const NaifVertex &obs, const NaifVector &raydir,
                                      SurfacePoint *point) const {
    return new Intercept(obs, raydir, point, clone());
  }
}
