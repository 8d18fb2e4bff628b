#ifndef PhotoModelFactory_h
#define PhotoModelFactory_h

namespace Tavi {
  class PhotoModel;
  class Pvl;

  /**
   * Makes the photometric model a definition names. The models live in
   * plug-in libraries listed in "PhotoModel.plugin", one group per model
   * name with its Library and Routine; the routine has the form
   * extern "C" PhotoModel *routine(Pvl &) and returns a new model.
   * The registry is read afresh on every creation.
   */
  class PhotoModelFactory {
    public:
      //! The model named by "PhtName", else "Name", of PhotometricModel's Algorithm group; the caller owns it.
      static PhotoModel *Create(Pvl &pvl);
  };
}

#endif
