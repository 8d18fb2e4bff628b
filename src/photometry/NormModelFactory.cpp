/*
 * Turns a definition into a normalization model in three steps: read the name, look up the plug-in
 * routine registered under it, then call that routine and raise an error if it returns null. Both
 * creation forms share the first two steps and differ in the routine signature they cast to.
 */
#include "NormModelFactory.h"

#include "NormModel.h"
#include "PhotometricAlgorithm.h"
#include "Pvl.h"

namespace Tavi {
  namespace {
    template <typename Creator>
    Creator creatorOf(Pvl &pvl, QString &algorithm) {
      algorithm = PhotometricAlgorithm::name(pvl, "NormalizationModel", "NormName");
      // The cast checks nothing, so Creator must match the parameter list the routine was written
      // with.
      return reinterpret_cast<Creator>(PhotometricAlgorithm::routine("NormModel.plugin", algorithm));
    }
  }


  NormModel *NormModelFactory::Create(Pvl &pvl, PhotoModel &pmodel) {
    using Creator = NormModel *(*)(Pvl &, PhotoModel &);
    QString algorithm;
    Creator creator = creatorOf<Creator>(pvl, algorithm);
    return PhotometricAlgorithm::made(creator(pvl, pmodel), "normalization", algorithm);
  }


  NormModel *NormModelFactory::Create(Pvl &pvl, PhotoModel &pmodel, AtmosModel &amodel) {
    using Creator = NormModel *(*)(Pvl &, PhotoModel &, AtmosModel &);
    QString algorithm;
    Creator creator = creatorOf<Creator>(pvl, algorithm);
    return PhotometricAlgorithm::made(creator(pvl, pmodel, amodel), "normalization", algorithm);
  }
}
