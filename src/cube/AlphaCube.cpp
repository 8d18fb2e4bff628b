/*
 * Relates a cube's own pixel grid, beta, to the alpha grid it is located in, by one straight line
 * per axis. The relation is held as the alpha coordinates of the beta grid's outer edges, and the
 * slopes are derived from them, so ComputeSlope has to follow each change of edges or beta counts.
 * It is read from the label's AlphaCube group or given as numbers, chained by Rehash, and written
 * back by UpdateGroup.
 */
#include "AlphaCube.h"

#include <cmath>

#include "Cube.h"
#include "IException.h"
#include "IString.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

namespace Tavi {
  AlphaCube::AlphaCube(Cube &cube) {
    const PvlObject &taviCube = cube.label()->findObject("TaviCube");
    if (taviCube.hasGroup("AlphaCube")) {
      const PvlGroup &alpha = taviCube.findGroup("AlphaCube");
      p_alphaSamples = toInt(alpha["AlphaSamples"][0]);
      p_alphaLines = toInt(alpha["AlphaLines"][0]);
      p_alphaStartingSample = toDouble(alpha["AlphaStartingSample"][0]);
      p_alphaStartingLine = toDouble(alpha["AlphaStartingLine"][0]);
      p_alphaEndingSample = toDouble(alpha["AlphaEndingSample"][0]);
      p_alphaEndingLine = toDouble(alpha["AlphaEndingLine"][0]);
      p_betaSamples = toInt(alpha["BetaSamples"][0]);
      p_betaLines = toInt(alpha["BetaLines"][0]);
      refuseNoArea(cube);
    }
    else {
      // Without the group the cube is its own alpha grid: for 100 samples the edges are 0.5 and
      // 100.5, so the slope is (100.5 - 0.5) / 100 = 1.
      p_alphaSamples = cube.sampleCount();
      p_alphaLines = cube.lineCount();
      p_alphaStartingSample = 0.5;
      p_alphaStartingLine = 0.5;
      p_alphaEndingSample = double(p_alphaSamples) + 0.5;
      p_alphaEndingLine = double(p_alphaLines) + 0.5;
      p_betaSamples = p_alphaSamples;
      p_betaLines = p_alphaLines;
    }
    ComputeSlope();
  }

  // Spreads the whole alpha grid over the beta grid: 1000 alpha samples over 500 beta samples give
  // a slope of 1000 / 500 = 2.
  AlphaCube::AlphaCube(int alphaSamples, int alphaLines, int betaSamples, int betaLines)
      : AlphaCube(alphaSamples, alphaLines, betaSamples, betaLines, 0.5, 0.5,
                  double(alphaSamples) + 0.5, double(alphaLines) + 0.5) {
  }

  AlphaCube::AlphaCube(int alphaSamples, int alphaLines, int betaSamples, int betaLines,
                       double alphaSs, double alphaSl, double alphaEs, double alphaEl)
      : p_alphaLines(alphaLines), p_alphaSamples(alphaSamples), p_betaLines(betaLines),
        p_betaSamples(betaSamples), p_alphaStartingLine(alphaSl), p_alphaStartingSample(alphaSs),
        p_alphaEndingLine(alphaEl), p_alphaEndingSample(alphaEs) {
    ComputeSlope();
  }

  void AlphaCube::Rehash(AlphaCube &add) {
    // The alpha grid of add is this object's beta grid, so each edge of add goes through both
    // relations. All four are computed before the first assignment, because the conversions use
    // the edges and slopes being replaced. With edges 100.5 to 200.5 over 100 samples here, and
    // 10.5 to 50.5 over 20 in add, the result is 110.5 to 150.5 over 20.
    const double startingLine = AlphaLine(add.AlphaLine(0.5));
    const double startingSample = AlphaSample(add.AlphaSample(0.5));
    const double endingLine = AlphaLine(add.AlphaLine(add.BetaLines() + 0.5));
    const double endingSample = AlphaSample(add.AlphaSample(add.BetaSamples() + 0.5));

    p_alphaStartingLine = startingLine;
    p_alphaStartingSample = startingSample;
    p_alphaEndingLine = endingLine;
    p_alphaEndingSample = endingSample;
    p_betaLines = add.BetaLines();
    p_betaSamples = add.BetaSamples();
    ComputeSlope();
  }

  void AlphaCube::UpdateGroup(Cube &cube) {
    PvlObject &taviCube = cube.label()->findObject("TaviCube");
    // A projected cube is located by its mapping, not by the raw grid.
    if (taviCube.hasGroup("Mapping")) {
      return;
    }

    if (!taviCube.hasGroup("AlphaCube")) {
      PvlGroup alpha("AlphaCube");
      alpha += PvlKeyword("AlphaSamples", toString(p_alphaSamples));
      alpha += PvlKeyword("AlphaLines", toString(p_alphaLines));
      alpha += PvlKeyword("AlphaStartingSample", toString(p_alphaStartingSample));
      alpha += PvlKeyword("AlphaStartingLine", toString(p_alphaStartingLine));
      alpha += PvlKeyword("AlphaEndingSample", toString(p_alphaEndingSample));
      alpha += PvlKeyword("AlphaEndingLine", toString(p_alphaEndingLine));
      alpha += PvlKeyword("BetaSamples", toString(p_betaSamples));
      alpha += PvlKeyword("BetaLines", toString(p_betaLines));
      taviCube.addGroup(alpha);
      return;
    }

    // The label's relation comes first and this one is chained onto it, so the group keeps
    // pointing at the first alpha grid. This object takes on the combined relation too. Each
    // further call on the same cube chains once more, so one change of grid takes one call.
    AlphaCube original(cube);
    original.Rehash(*this);
    *this = original;

    PvlGroup &alpha = taviCube.findGroup("AlphaCube");
    alpha["AlphaSamples"] = toString(p_alphaSamples);
    alpha["AlphaLines"] = toString(p_alphaLines);
    alpha["AlphaStartingSample"] = toString(p_alphaStartingSample);
    alpha["AlphaStartingLine"] = toString(p_alphaStartingLine);
    alpha["AlphaEndingSample"] = toString(p_alphaEndingSample);
    alpha["AlphaEndingLine"] = toString(p_alphaEndingLine);
    alpha["BetaSamples"] = toString(p_betaSamples);
    alpha["BetaLines"] = toString(p_betaLines);
  }

  // The slopes divide by the beta counts, and the beta coordinates by the
  // slopes: a grid of no pixels, or edges that span nothing or are no
  // numbers, would give every camera position of the cube as NaN.
  void AlphaCube::refuseNoArea(Cube &cube) const {
    // Edges may run backwards, which gives a negative slope; equal, infinite or NaN edges do not
    // pass.
    const auto spans = [](double start, double end) {
      return std::isfinite(start) && std::isfinite(end) && start != end;
    };
    if (p_betaSamples < 1 || p_betaLines < 1 ||
        !spans(p_alphaStartingSample, p_alphaEndingSample) ||
        !spans(p_alphaStartingLine, p_alphaEndingLine)) {
      throw IException(IException::IoError,
                       "The AlphaCube group of the cube [" + cube.fileName() +
                           "] maps no area: BetaSamples and BetaLines must be at least 1, and "
                           "each axis's starting and ending edges two different numbers",
                       TAVI_FILEINFO);
    }
  }

  // Alpha pixels per beta pixel: edges 110.5 and 150.5 over 20 samples give 40 / 20 = 2. The beta
  // counts must not be zero.
  void AlphaCube::ComputeSlope() {
    p_lineSlope = (p_alphaEndingLine - p_alphaStartingLine) / double(p_betaLines);
    p_sampSlope = (p_alphaEndingSample - p_alphaStartingSample) / double(p_betaSamples);
  }
}
