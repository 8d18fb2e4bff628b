#ifndef ProcessByQuickFilter_h
#define ProcessByQuickFilter_h

#include "Process.h"

namespace Tavi {
  class Buffer;
  class QuickFilter;

  /**
   * Mean and variance filters: the program receives each input line with a
   * QuickFilter that holds the running sums of the window around it, and
   * fills the output line. The window slides down the band one line in and
   * one line out, reflected at the first and last lines without repeating
   * them. Unless a program sets the filter parameters itself, they come from
   * the program's parameters SAMPLES, LINES, LOW, HIGH and MINIMUM.
   */
  class ProcessByQuickFilter : public Process {
    public:
      ProcessByQuickFilter();
      ~ProcessByQuickFilter() override;

      using Process::StartProcess;

      virtual void StartProcess(void funct(Buffer &in, Buffer &out, QuickFilter &filter));

      //! Sets the parameters; the program's parameters are then never read.
      void SetFilterParameters(int samples, int lines, double low, double high, int minimum);
      //! Reads SAMPLES and LINES, and LOW, HIGH and MINIMUM when they were entered.
      void GetFilterParameters();

    private:
      void checkCubes() const;
      static int reflectedLine(int line, int lines);

      bool p_getParametersFromUser;
      int p_boxcarSamples;
      int p_boxcarLines;
      int p_minimum;
      double p_low;
      double p_high;
  };
}

#endif
