/*
 * Reads the model name, fetches the plug-in routine registered for it and calls it, turning a null
 * result into an error that names the model.
 */
#include "PhotoModelFactory.h"

#include "PhotoModel.h"
#include "PhotometricAlgorithm.h"
#include "Pvl.h"

namespace Tavi {
  PhotoModel *PhotoModelFactory::Create(Pvl &pvl) {
    using Creator = PhotoModel *(*)(Pvl &);
    const QString algorithm = PhotometricAlgorithm::name(pvl, "PhotometricModel", "PhtName");
    Creator creator =
        reinterpret_cast<Creator>(PhotometricAlgorithm::routine("PhotoModel.plugin", algorithm));
    return PhotometricAlgorithm::made(creator(pvl), "photometric", algorithm);
  }
}
