#ifndef AtmosModelFactory_h
#define AtmosModelFactory_h

namespace Tavi {
  class AtmosModel;
  class PhotoModel;
  class Pvl;

  /**
   * Makes the atmospheric model a definition names. The models live in
   * plug-in libraries listed in "AtmosModel.plugin"; a model's routine has
   * the form extern "C" AtmosModel *routine(Pvl &, PhotoModel &) and
   * returns a new model over the given surface model, which it does not
   * own. The registry is read afresh on every creation.
   */
  class AtmosModelFactory {
    public:
      //! The model named by "AtmName", else "Name", of AtmosphericModel's Algorithm group; the caller owns it.
      static AtmosModel *Create(Pvl &pvl, PhotoModel &pmodel);
  };
}

#endif
