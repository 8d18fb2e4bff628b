#ifndef ProcessByLine_h
#define ProcessByLine_h

#include "ProcessByBrick.h"

namespace Tavi {
  /**
   * The driver most programs use: the program's function receives one whole
   * line of one band at a time. Bricks wrap, so each walks its own cube and
   * inputs and outputs of the same line and band counts stay on the same
   * line.
   */
  class ProcessByLine : public ProcessByBrick {
    public:
      ProcessByLine();
      ~ProcessByLine() override;

      using ProcessByBrick::SetInputCube;
      using ProcessByBrick::StartProcess;

      //! By parameter: each dimension matches the first input or is one.
      Cube *SetInputCube(const QString &parameter, int requirements = 0) override;
      /**
       * An input whose lines and samples must match the first input's and
       * whose band count must be one or the first input's. (An attribute
       * given as a constant goes through the brick driver's form, which
       * accepts any dimension that is one or the first input's.)
       */
      Cube *SetInputCube(const QString &fileName, CubeAttributeInput &att, int requirements = 0);
      void SetInputCube(Cube *inCube) override;

      void StartProcess(void funct(Buffer &in)) override;
      void StartProcess(void funct(Buffer &in, Buffer &out)) override;
      void StartProcess(void funct(std::vector<Buffer *> &in,
                                   std::vector<Buffer *> &out)) override;

      template <typename Functor>
      void ProcessCube(const Functor &functor, bool threaded = true) {
        VerifyCubeIO();
        ProcessByBrick::ProcessCube(functor, threaded);
      }

      template <typename Functor>
      void ProcessCubeInPlace(const Functor &functor, bool threaded = true) {
        VerifyCubeInPlace();
        ProcessByBrick::ProcessCubeInPlace(functor, threaded);
      }

    protected:
      void VerifyCubeIO();
      void VerifyCubeInPlace();
      void VerifyCubeIOList();
  };
}

#endif
