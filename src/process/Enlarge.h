#ifndef Enlarge_h
#define Enlarge_h

#include "Transform.h"

namespace Tavi {
  class Cube;
  class PvlGroup;

  /**
   * The enlargement of a rectangular area of a cube by a sample and a line
   * factor (output pixels per input pixel), as a transform for the
   * rubber-sheet driver: each output pixel maps back into the input area,
   * where the driver interpolates. After the run it describes the operation
   * in a "Results" group and brings the output label to the new geometry.
   */
  class Enlarge : public Transform {
    public:
      Enlarge(Cube *inCube, const double sampleScale, const double lineScale);
      ~Enlarge() override;

      //! Narrows the input area; bounds outside the cube keep their previous values.
      void SetInputArea(double pdStartSample, double pdEndSample, double pdStartLine,
                        double pdEndLine);

      int OutputSamples() const override;
      int OutputLines() const override;

      bool Xform(double &inSample, double &inLine, const double outSample,
                 const double outLine) override;

      //! After the run: the "Results" group, with the output label brought to the new grid.
      PvlGroup UpdateOutputLabel(Cube *outCube);


    private:
      void computeOutputSize();

      Cube *mInCube;
      int miOutputSamples;
      int miOutputLines;
      double mdSampleScale;
      double mdLineScale;
      double mdStartSample;
      double mdEndSample;
      double mdStartLine;
      double mdEndLine;
  };
}

#endif
