#ifndef ProcessByBoxcar_h
#define ProcessByBoxcar_h

#include "Process.h"

namespace Tavi {
  class Buffer;

  /**
   * Neighbourhood filters of any kind: for every pixel the program receives
   * a window of a fixed size centred on it (reaching outside the cube at the
   * edges, where it reads Null) and gives back the one value stored as the
   * output pixel. The window size is set anew for every run.
   */
  class ProcessByBoxcar : public Process {
    public:
      ProcessByBoxcar();
      ~ProcessByBoxcar() override;

      using Process::StartProcess;

      void SetBoxcarSize(int samples, int lines);
      virtual void StartProcess(void funct(Buffer &window, double &result));

      void EndProcess() override;
      void Finalize() override;

    private:
      bool p_boxsizeSet;
      int p_boxSamples;
      int p_boxLines;
  };
}

#endif
