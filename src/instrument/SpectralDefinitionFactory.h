#ifndef SpectralDefinitionFactory_h
#define SpectralDefinitionFactory_h

namespace Tavi {
  class FileName;
  class SpectralDefinition;

  /**
   * Makes the spectral definition a file holds, choosing the form by the
   * file name: a comma-separated file (extension "csv", exactly) is one list
   * for the whole image, anything else is read as a cube with a list per
   * sample.
   */
  class SpectralDefinitionFactory {
    public:
      //! A new definition, owned by the caller.
      static SpectralDefinition *NewSpectralDefinition(const FileName &fileName);

    private:
      SpectralDefinitionFactory() = delete;
  };
}

#endif
