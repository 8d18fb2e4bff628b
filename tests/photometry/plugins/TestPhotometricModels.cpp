// Routines of the test registries that make nothing, one per routine form.

namespace Tavi {
  class AtmosModel;
  class NormModel;
  class PhotoModel;
  class Pvl;
}

extern "C" Tavi::PhotoModel *NothingPhotoPlugin(Tavi::Pvl &) {
  return nullptr;
}

extern "C" Tavi::AtmosModel *NothingAtmosPlugin(Tavi::Pvl &, Tavi::PhotoModel &) {
  return nullptr;
}

extern "C" Tavi::NormModel *NothingNormPlugin(Tavi::Pvl &, Tavi::PhotoModel &) {
  return nullptr;
}

extern "C" Tavi::NormModel *NothingAtmosNormPlugin(Tavi::Pvl &, Tavi::PhotoModel &,
                                                   Tavi::AtmosModel &) {
  return nullptr;
}
