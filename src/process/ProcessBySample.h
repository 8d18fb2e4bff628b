#ifndef ProcessBySample_h
#define ProcessBySample_h

#include "ProcessByBrick.h"

namespace Tavi {
  /**
   * Hands the program one whole column of one band at a time. Bricks wrap,
   * as in the line driver.
   */
  class ProcessBySample : public ProcessByBrick {
    public:
      ProcessBySample();
      ~ProcessBySample() override;

      using ProcessByBrick::SetInputCube;
      using ProcessByBrick::StartProcess;

      //! By parameter: each dimension matches the first input or is one.
      Cube *SetInputCube(const QString &parameter, int requirements = 0) override;
      //! An input whose lines and samples match the first input's, with one or its bands.
      Cube *SetInputCube(const QString &fileName, CubeAttributeInput &att, int requirements = 0);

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
  };
}

#endif
