#ifndef Reduce_h
#define Reduce_h

#include <memory>

namespace Tavi {
  class Buffer;
  class Cube;
  class Portal;
  class PvlGroup;

  /**
   * The geometry of a reduction of a rectangular area of a cube by a sample
   * and a line factor (input pixels per output pixel), shared by the two
   * reducing function objects, Nearest and Average. They are handed the
   * output lines in order, band after band, by an in-place line run over the
   * output cube, and keep their reading position from one line to the next;
   * so they must run serially. After the run the reduction describes itself
   * in a "Results" group and brings the output label to the new geometry.
   */
  class Reduce {
    public:
      Reduce(Cube *inCube, const double sampleScale, const double lineScale);
      ~Reduce();

      //! Reduces only this area of the input; the output size follows it. A reversed range is refused.
      void setInputBoundary(int startSample, int endSample, int startLine, int endLine);

      int outputSamples() const {
        return miOutputSamples;
      }
      int outputLines() const {
        return miOutputLines;
      }

      //! After the run: the "Results" group, with the output label brought to the new grid.
      PvlGroup UpdateOutputLabel(Cube *outCube);


    protected:
      //! Reads the input line at this line position of the current band into the line portal.
      void readInputLine(int line) const;

      Cube *mInCube;
      double mdSampleScale;
      double mdLineScale;
      int miStartSample;
      int miEndSample;
      int miStartLine;
      int miEndLine;
      mutable double mdLine;
      int miOutputSamples;
      int miOutputLines;
      int miInputSamples;
      int miInputLines;
      int miBands;
      mutable int miBandIndex;
      std::unique_ptr<Portal> m_iPortal;
  };
}

#endif
