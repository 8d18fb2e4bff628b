#ifndef AlphaCube_h
#define AlphaCube_h

namespace Tavi {
  class Cube;

  /**
   * How the pixel grid of a cut, scaled or sub-sampled cube (the beta cube)
   * lies on the grid of the raw instrument image it came from (the alpha
   * cube). The camera models are defined on the raw grid and convert through
   * this mapping on every coordinate; the AlphaCube group of the label keeps
   * it, combined step by step as a cube is processed again and again.
   * Coordinates are 1-based with pixel centres at whole numbers, so the outer
   * edges of an n-pixel axis are 0.5 and n + 0.5.
   */
  class AlphaCube {
    public:
      explicit AlphaCube(Cube &cube);
      AlphaCube(int alphaSamples, int alphaLines, int betaSamples, int betaLines);
      AlphaCube(int alphaSamples, int alphaLines, int betaSamples, int betaLines, double alphaSs,
                double alphaSl, double alphaEs, double alphaEl);

      int AlphaLines() const { return p_alphaLines; }
      int AlphaSamples() const { return p_alphaSamples; }
      int BetaLines() const { return p_betaLines; }
      int BetaSamples() const { return p_betaSamples; }

      double AlphaLine(double betaLine) const {
        return (betaLine - 0.5) * p_lineSlope + p_alphaStartingLine;
      }
      double AlphaSample(double betaSample) const {
        return (betaSample - 0.5) * p_sampSlope + p_alphaStartingSample;
      }
      double BetaLine(double alphaLine) const {
        return (alphaLine - p_alphaStartingLine) / p_lineSlope + 0.5;
      }
      double BetaSample(double alphaSample) const {
        return (alphaSample - p_alphaStartingSample) / p_sampSlope + 0.5;
      }

      //! Chains a newer mapping (from a cube made from this one's beta cube) onto this one.
      void Rehash(AlphaCube &add);
      //! Records this processing step's mapping in the cube's label.
      void UpdateGroup(Cube &cube);

    private:
      void ComputeSlope();
      //! Raises when the group read from the cube maps no area.
      void refuseNoArea(Cube &cube) const;

      int p_alphaLines;
      int p_alphaSamples;
      int p_betaLines;
      int p_betaSamples;
      double p_alphaStartingLine;
      double p_alphaStartingSample;
      double p_alphaEndingLine;
      double p_alphaEndingSample;
      double p_lineSlope;
      double p_sampSlope;
  };
}

#endif
