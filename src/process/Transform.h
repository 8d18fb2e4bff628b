#ifndef Transform_h
#define Transform_h

namespace Tavi {
  /**
   * A pixel mapping between two images, implemented by programs for the
   * resampling drivers. The rubber-sheet method calls it from output to input
   * positions; the patch method calls it from input to output positions.
   * Programs use the output size to create the output cube before the run.
   */
  class Transform {
    public:
      Transform();
      virtual ~Transform();

      //! Number of samples the output cube needs.
      virtual int OutputSamples() const = 0;
      //! Number of lines the output cube needs.
      virtual int OutputLines() const = 0;

      /**
       * Maps the position (outSample, outLine) of one image to the position it
       * stores in (inSample, inLine); false when the position has none, and
       * the two stored values are then ignored.
       */
      virtual bool Xform(double &inSample, double &inLine, const double outSample,
                         const double outLine) = 0;
  };
}

#endif
