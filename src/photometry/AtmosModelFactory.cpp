/*
 * Finds the plug-in routine of the model a definition names and calls it; the cast is unchecked,
 * so the routine must have exactly the Creator signature.
 */
#include "AtmosModelFactory.h"

#include "AtmosModel.h"
#include "PhotometricAlgorithm.h"
#include "Pvl.h"

namespace Tavi {
  AtmosModel *AtmosModelFactory::Create(Pvl &pvl, PhotoModel &pmodel) {
    using Creator = AtmosModel *(*)(Pvl &, PhotoModel &);
    const QString algorithm = PhotometricAlgorithm::name(pvl, "AtmosphericModel", "AtmName");
    Creator creator =
        reinterpret_cast<Creator>(PhotometricAlgorithm::routine("AtmosModel.plugin", algorithm));
    return PhotometricAlgorithm::made(creator(pvl, pmodel), "atmospheric", algorithm);
  }
}
