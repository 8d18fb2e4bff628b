#ifndef AutoRegFactory_h
#define AutoRegFactory_h

namespace Tavi {
  class AutoReg;
  class Pvl;

  /**
   * Makes the registrar a registration template names: the Name of its
   * Algorithm group is looked up in the registry "AutoReg.plugin", read
   * afresh for each call from the installation's lib/ (or the current
   * folder, when the preferences allow it), whose group of that name gives
   * the library and the routine. A routine has the form
   * extern "C" AutoReg *routine(Pvl &) and returns a new registrar, which
   * belongs to the caller.
   */
  class AutoRegFactory {
    public:
      static AutoReg *Create(Pvl &templatePvl);

    private:
      AutoRegFactory() = delete;
  };
}

#endif
