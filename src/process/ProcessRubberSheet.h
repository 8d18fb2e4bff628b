#ifndef ProcessRubberSheet_h
#define ProcessRubberSheet_h

#include <deque>
#include <vector>

#include "Process.h"

namespace Tavi {
  class Brick;
  class Interpolator;
  class Portal;
  class TileManager;
  class Transform;

  /**
   * Geometric resampling of one input cube into one output cube through a
   * program's Transform and an Interpolator.
   *
   * StartProcess walks the output tile by tile and maps output positions back
   * into the input. Calling the transform for every pixel is costly, so each
   * tile is cut into square quads; where a bilinear fit through a quad's four
   * corners also hits its centre, the whole quad is filled from the fit, and
   * only quads that stay irregular down to the end size are mapped pixel by
   * pixel.
   *
   * processPatchTransform works from the input side instead, with a transform
   * from input to output positions: it covers the input with small
   * overlapping patches, fits an affine mapping from output back to input
   * over each patch's corners and fills the patch's footprint in the output.
   */
  class ProcessRubberSheet : public Process {
    public:
      //! startSize: edge of the output tiles and largest quads; endSize: quads below it are mapped pixel by pixel.
      ProcessRubberSheet(int startSize = 128, int endSize = 8);
      ~ProcessRubberSheet() override;

      using Process::StartProcess;

      //! Resamples output band b from input band b, with a transform from output to input.
      virtual void StartProcess(Transform &trans, Interpolator &interp);

      //! Called with the band number whenever the processing moves to a new band.
      void BandChange(void (*funct)(const int band));

      //! An output position whose quad is always split, so a small island there is not missed.
      void ForceSplitPosition(double sample, double line);

      //! Resamples patch by patch, with a transform from input to output.
      void processPatchTransform(Transform &trans, Interpolator &interp);

      //! Where the patches start, their size and their step, in input pixels.
      void setPatchParameters(int startSample, int startLine, int samples, int lines,
                              int sampleIncrement, int lineIncrement);

    private:
      //! A square part of a tile: the tile's origin (for the grids) and the quad's own bounds.
      struct Quad {
        int slineTile;
        int ssampTile;
        int sline;
        int ssamp;
        int eline;
        int esamp;
      };

      void checkCubeCounts() const;
      void fillTile(TileManager &otile, Portal &iportal, Transform &trans, Interpolator &interp,
                    bool useLastTileMap);

      void QuadTree(TileManager &otile, Portal &iportal, Transform &trans, Interpolator &interp,
                    bool useLastTileMap);
      //! Interpolates the tile from one read of the input area under it; false when too large.
      bool fillFromInputArea(TileManager &otile, const Interpolator &interp);
      void ProcessQuad(std::deque<Quad> &quadList, Transform &trans,
                       std::vector<double> &lineMap, std::vector<double> &sampMap);
      void SplitQuad(std::deque<Quad> &quadList);
      void SlowQuad(std::deque<Quad> &quadList, Transform &trans, std::vector<double> &lineMap,
                    std::vector<double> &sampMap);
      void SlowGeom(TileManager &otile, Portal &iportal, Transform &trans, Interpolator &interp);
      bool TestLine(Transform &trans, int ssamp, int esamp, int sline, int eline, int increment);
      //! The quad is split, or mapped pixel by pixel when it is already small.
      void refineQuad(std::deque<Quad> &quadList, Transform &trans, std::vector<double> &lineMap,
                      std::vector<double> &sampMap, bool small);
      bool insideInput(double inSample, double inLine) const;

      static double Det3x3(double m[3][3]);
      static double Det4x4(double m[4][4]);

      void transformPatch(double ssamp, double esamp, double sline, double eline, Brick &obrick,
                          Portal &iportal, Transform &trans, Interpolator &interp);
      void splitPatch(double ssamp, double esamp, double sline, double eline, Brick &obrick,
                      Portal &iportal, Transform &trans, Interpolator &interp);

      void (*m_bandChangeFunct)(const int band);
      std::vector<double> m_sampMap;
      std::vector<double> m_lineMap;
      double m_forceSamp;
      double m_forceLine;
      int p_startQuadSize;
      int p_endQuadSize;
      int m_patchStartSample;
      int m_patchStartLine;
      int m_patchSamples;
      int m_patchLines;
      int m_patchSampleIncrement;
      int m_patchLineIncrement;
  };
}

#endif
