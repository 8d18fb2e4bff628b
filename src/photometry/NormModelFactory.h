#ifndef NormModelFactory_h
#define NormModelFactory_h

namespace Tavi {
  class AtmosModel;
  class NormModel;
  class PhotoModel;
  class Pvl;

  /**
   * Makes the normalization model a definition names. The models live in
   * plug-in libraries listed in "NormModel.plugin". A model's routine has
   * one of two forms, extern "C" NormModel *routine(Pvl &, PhotoModel &)
   * or extern "C" NormModel *routine(Pvl &, PhotoModel &, AtmosModel &),
   * and each creation form calls the routine in its own form: a model
   * meant to work with an atmosphere must be registered with a routine of
   * the second form, and used only with one. The registry is read afresh
   * on every creation.
   */
  class NormModelFactory {
    public:
      //! The model named by "NormName", else "Name", of NormalizationModel's Algorithm group; the caller owns it.
      static NormModel *Create(Pvl &pvl, PhotoModel &pmodel);
      static NormModel *Create(Pvl &pvl, PhotoModel &pmodel, AtmosModel &amodel);
  };
}

#endif
