#ifndef ProcessBySpectra_h
#define ProcessBySpectra_h

#include "ProcessByBrick.h"

namespace Tavi {
  /**
   * Hands the program spectra: the band values of one pixel, of one line or
   * of one column at a time, chosen by the spectrum type.
   */
  class ProcessBySpectra : public ProcessByBrick {
    public:
      //! The unit of one step; the numbers are those programs pass to SetType.
      enum SpectraType {
        PerPixel = 0,  //!< 1 x 1 x bands
        ByLine = 1,    //!< samples x 1 x bands
        BySample = 2   //!< 1 x lines x bands
      };

      explicit ProcessBySpectra(int type = PerPixel);
      ~ProcessBySpectra() override;

      using ProcessByBrick::SetInputCube;
      using ProcessByBrick::StartProcess;

      //! By parameter: lines and samples match the first input's.
      Cube *SetInputCube(const QString &parameter, int requirements = 0) override;
      //! An input whose lines and samples match the first input's.
      Cube *SetInputCube(const QString &fileName, CubeAttributeInput &att, int requirements = 0);

      void SetType(int type);
      int Type() const;

      void StartProcess(void funct(Buffer &in)) override;
      void StartProcess(void funct(Buffer &in, Buffer &out)) override;
      void StartProcess(void funct(std::vector<Buffer *> &in,
                                   std::vector<Buffer *> &out)) override;

      template <typename Functor>
      void ProcessCube(const Functor &functor, bool threaded = true) {
        SetBrickSizesForProcessCube();
        ProcessByBrick::ProcessCube(functor, threaded);
      }

      template <typename Functor>
      void ProcessCubeInPlace(const Functor &functor, bool threaded = true) {
        SetBrickSizesForProcessCubeInPlace();
        ProcessByBrick::ProcessCubeInPlace(functor, threaded);
      }

    protected:
      void SetBrickSizesForProcessCube();
      void SetBrickSizesForProcessCubeInPlace();
      void SetBrickSizesForProcessCubes();

    private:
      //! The spectrum brick of a cube for the current type: samples, lines, bands.
      void spectrumShape(const Cube &cube, int &samples, int &lines, int &bands) const;

      int p_spectraType;
  };
}

#endif
