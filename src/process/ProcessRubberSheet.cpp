/*
 * Resamples one input cube into one output cube, by output tiles or by input patches. On the tile
 * path, StartProcess hands tiles to fillTile, which maps small ones pixel by pixel and others
 * through a queue of quads. The quads fill two shared grids, m_sampMap and m_lineMap, with input
 * positions, and the tile is interpolated from those. Without a band callback the grids are kept
 * from a tile's first band for its other bands. On the patch path, transformPatch and splitPatch
 * call each other until an affine fit is good enough or the patch is tiny. Settings must be made
 * before either run starts.
 */
#include "ProcessRubberSheet.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "BasisFunction.h"
#include "BoxcarCachingAlgorithm.h"
#include "Brick.h"
#include "Cube.h"
#include "IException.h"
#include "IString.h"
#include "Interpolator.h"
#include "LeastSquares.h"
#include "Portal.h"
#include "Progress.h"
#include "SpecialPixel.h"
#include "TileManager.h"
#include "Transform.h"
#include "UniqueIOCachingAlgorithm.h"

namespace Tavi {
  namespace {
    /**
     * The interpolation window over the input cube. Neighbouring output
     * pixels often need the same window (always so when enlarging), and the
     * input does not change during a run, so the window is read only when
     * its place changes.
     */
    class InputWindow {
      public:
        // Keeps references, so the cube, portal and interpolator must outlive this object. Nothing
        // else may move or refill the portal between lookups, or the remembered place would no
        // longer describe its buffer.
        InputWindow(Cube &cube, Portal &portal, const Interpolator &interp)
            : m_cube(cube), m_portal(portal), m_interp(interp) {
        }

        // Moves the portal first and then compares its whole-pixel place with the last one read.
        // Two positions that share a window cost one read but still get their own interpolated
        // values.
        double valueAt(double sample, double line, int band) {
          m_portal.SetPosition(sample, line, band);
          if (m_portal.Sample() != m_sample || m_portal.Line() != m_line ||
              m_portal.Band() != m_band) {
            m_cube.read(m_portal);
            m_sample = m_portal.Sample();
            m_line = m_portal.Line();
            m_band = m_portal.Band();
          }
          return m_interp.Interpolate(sample, line, m_portal.DoubleData());
        }

      private:
        Cube &m_cube;
        Portal &m_portal;
        const Interpolator &m_interp;
        // No real window starts at the smallest int, so the first lookup of a new InputWindow
        // reads, even if the portal already holds data.
        int m_sample = std::numeric_limits<int>::min();
        int m_line = std::numeric_limits<int>::min();
        int m_band = std::numeric_limits<int>::min();
    };

    /**
     * Xform's answer, where a position that is no finite number counts as
     * none: a fit through it would spread it over a whole quad or patch.
     */
    bool mapsTo(Transform &trans, double &toSample, double &toLine, double sample,
                double line) {
      return trans.Xform(toSample, toLine, sample, line) && std::isfinite(toSample) &&
             std::isfinite(toLine);
    }

    void refuseBelowOne(int value, const QString &name) {
      if (value < 1) {
        throw IException(IException::ProgrammerError,
                         "Invalid " + name + " [" + toString(value) + "]; it must be at least 1",
                         TAVI_FILEINFO);
      }
    }
  }

  // Null force coordinates mean that no position is forced. Patches of size 5 at step 4 share one
  // row or column with their neighbours: pixels 1 to 5, then 5 to 9.
  ProcessRubberSheet::ProcessRubberSheet(int startSize, int endSize)
      : m_bandChangeFunct(nullptr),
        m_forceSamp(Null),
        m_forceLine(Null),
        p_startQuadSize(startSize),
        p_endQuadSize(endSize),
        m_patchStartSample(1),
        m_patchStartLine(1),
        m_patchSamples(5),
        m_patchLines(5),
        m_patchSampleIncrement(4),
        m_patchLineIncrement(4) {
    // Below 1 there would be no tiles, and one-line quads would split without end.
    refuseBelowOne(startSize, "tile size");
    // With an end size of 0, a one-line quad would not count as small, since its eline - sline is
    // 0 and 0 < 0 is false.
    refuseBelowOne(endSize, "end size");
  }

  ProcessRubberSheet::~ProcessRubberSheet() {
  }

  // A non-null function also changes how StartProcess works: the mapping is then computed anew for
  // each band, so the function may alter the transform between bands.
  void ProcessRubberSheet::BandChange(void (*funct)(const int band)) {
    m_bandChangeFunct = funct;
  }

  // Takes output coordinates. ProcessQuad consults them when all four corners of a quad fail to
  // map and the quad is not yet small; if either is Null, nothing is forced.
  void ProcessRubberSheet::ForceSplitPosition(double sample, double line) {
    m_forceSamp = sample;
    m_forceLine = line;
  }

  void ProcessRubberSheet::setPatchParameters(int startSample, int startLine, int samples,
                                              int lines, int sampleIncrement,
                                              int lineIncrement) {
    // The patch loops step by the increments, so they must move forward.
    refuseBelowOne(samples, "patch samples");
    refuseBelowOne(lines, "patch lines");
    refuseBelowOne(sampleIncrement, "patch sample increment");
    refuseBelowOne(lineIncrement, "patch line increment");
    // Assigned after all four checks have passed, so a refused call leaves the earlier settings
    // whole.
    m_patchStartSample = startSample;
    m_patchStartLine = startLine;
    m_patchSamples = samples;
    m_patchLines = lines;
    m_patchSampleIncrement = sampleIncrement;
    m_patchLineIncrement = lineIncrement;
  }

  // Both entry points call this before they use InputCubes[0] and OutputCubes[0]; the helpers
  // index them without checking again.
  void ProcessRubberSheet::checkCubeCounts() const {
    if (InputCubes.size() != 1) {
      throw IException(IException::ProgrammerError, "You must specify exactly one input cube",
                       TAVI_FILEINFO);
    }
    if (OutputCubes.size() != 1) {
      throw IException(IException::ProgrammerError, "You must specify exactly one output cube",
                       TAVI_FILEINFO);
    }
  }

  void ProcessRubberSheet::StartProcess(Transform &trans, Interpolator &interp) {
    checkCubeCounts();
    Cube &in = *InputCubes[0];
    Cube &out = *OutputCubes[0];

    // Widened before multiplying, so a large edge does not overflow int. The grids hold one entry
    // per tile pixel, row by row: with an edge of 128, row 2 and column 3, counted from 0, is
    // entry 2 * 128 + 3 = 259.
    const size_t gridSize = size_t(p_startQuadSize) * size_t(p_startQuadSize);
    m_sampMap.assign(gridSize, 0.0);
    m_lineMap.assign(gridSize, 0.0);

    TileManager otile(out, p_startQuadSize, p_startQuadSize);
    Portal iportal(interp.Samples(), interp.Lines(), in.pixelType(), interp.HotSample(),
                   interp.HotLine());

    p_progress->SetMaximumSteps(otile.Tiles());
    p_progress->CheckStatus();

    if (m_bandChangeFunct) {
      // Bands count from 1, so 0 makes the first tile announce its band.
      int lastBand = 0;
      for (otile.first(); !otile.atEnd(); otile.advance()) {
        if (otile.Band() != lastBand) {
          lastBand = otile.Band();
          m_bandChangeFunct(lastBand);
        }
        // The grids hold whatever tile was mapped last, and the callback may have changed the
        // transform, so the mapping is not reused here.
        fillTile(otile, iportal, trans, interp, false);
        out.write(otile);
        p_progress->CheckStatus();
      }
    }
    else {
      // Every band of a tile position reads the same input area, and the
      // output is written tile after tile across the bands.
      in.addCachingAlgorithm(new UniqueIOCachingAlgorithm(2 * in.bandCount()));
      out.addCachingAlgorithm(new BoxcarCachingAlgorithm());

      // Tiles() counts all bands: 12 tiles over 3 bands are 4 positions.
      const int tilesPerBand = otile.Tiles() / out.bandCount();
      for (int tile = 1; tile <= tilesPerBand; tile++) {
        for (int band = 1; band <= out.bandCount(); band++) {
          otile.SetTile(tile, band);
          // Band 1 fills the grids and the later bands reuse them, so the band loop must stay the
          // inner one. Swapped loops would apply one tile position's mapping to another.
          fillTile(otile, iportal, trans, interp, band != 1);
          out.write(otile);
          p_progress->CheckStatus();
        }
      }
    }

    // Assigning an empty vector lets go of the memory; clear() would keep the capacity.
    m_sampMap = std::vector<double>();
    m_lineMap = std::vector<double>();
  }

  void ProcessRubberSheet::fillTile(TileManager &otile, Portal &iportal, Transform &trans,
                                    Interpolator &interp, bool useLastTileMap) {
    // In a 2 by 2 quad the four corners are all the pixels, so a fit would save no transform
    // calls. SlowGeom uses neither the grids nor the reuse flag and maps again for each band.
    if (p_startQuadSize <= 2) {
      SlowGeom(otile, iportal, trans, interp);
    }
    else {
      QuadTree(otile, iportal, trans, interp, useLastTileMap);
    }
  }

  // Pixel centres lie on whole numbers, so 100 samples span 0.5 to 100.5, both ends included. NaN
  // and infinite positions fail the comparisons, so callers may pass raw Xform results.
  bool ProcessRubberSheet::insideInput(double inSample, double inLine) const {
    const Cube &in = *InputCubes[0];
    return inSample >= 0.5 && inLine >= 0.5 && inSample <= in.sampleCount() + 0.5 &&
           inLine <= in.lineCount() + 0.5;
  }

  void ProcessRubberSheet::SlowGeom(TileManager &otile, Portal &iportal, Transform &trans,
                                    Interpolator &interp) {
    InputWindow window(*InputCubes[0], iportal, interp);
    const int band = otile.Band();
    for (int i = 0; i < otile.size(); i++) {
      double inSample = 0.0;
      double inLine = 0.0;
      if (trans.Xform(inSample, inLine, otile.Sample(i), otile.Line(i)) &&
          insideInput(inSample, inLine)) {
        otile[i] = window.valueAt(inSample, inLine, band);
      }
      else {
        otile[i] = Null;
      }
    }
  }

  // Works in two stages: fill the grids with input positions, then interpolate the tile from them.
  // useLastTileMap skips the first stage, so the grids must come from the same tile position and
  // the same transform.
  void ProcessRubberSheet::QuadTree(TileManager &otile, Portal &iportal, Transform &trans,
                                    Interpolator &interp, bool useLastTileMap) {
    if (!useLastTileMap) {
      std::deque<Quad> quadList;
      Quad quad;
      // SplitQuad passes the tile origin on unchanged, because grid indexes count from the tile
      // and not from the quad.
      quad.slineTile = otile.Line();
      quad.ssampTile = otile.Sample();
      quad.sline = otile.Line();
      quad.ssamp = otile.Sample();
      quad.eline = otile.Line(otile.size() - 1);
      quad.esamp = otile.Sample(otile.size() - 1);
      quadList.push_back(quad);
      // Each pass takes the front quad off and either settles its grid entries or appends four
      // smaller quads, so an empty queue means the whole tile is covered.
      while (!quadList.empty()) {
        ProcessQuad(quadList, trans, m_lineMap, m_sampMap);
      }
      // A fit reaches positions off the input that the transform was not
      // asked for; they are Null as the pixel-by-pixel way makes them (any
      // kernel's nearest pixel there lies off the input), and one beyond
      // what an int holds would place no window at all.
      const int samples = otile.size();
      for (int i = 0; i < samples; i++) {
        // Null in the line grid alone marks a pixel without input. The sample grid may still hold
        // an old value there and must not be read.
        if (m_lineMap[i] != Null && !insideInput(m_sampMap[i], m_lineMap[i])) {
          m_lineMap[i] = Null;
        }
      }
    }

    // When the input area is too large, the function returns false before it touches the tile, and
    // each pixel is interpolated through its own window instead.
    if (!fillFromInputArea(otile, interp)) {
      InputWindow window(*InputCubes[0], iportal, interp);
      const int band = otile.Band();
      for (int i = 0; i < otile.size(); i++) {
        if (m_lineMap[i] == Null) {
          otile[i] = Null;
        }
        else {
          otile[i] = window.valueAt(m_sampMap[i], m_lineMap[i], band);
        }
      }
    }
  }

  // Goes over the grids twice: once to find the bounds of the area, once to cut each pixel's
  // kernel out of the single buffer. Both passes must compute window corners in the same way, or
  // the copies would leave the buffer. A tile that maps nowhere is set to Null without a read and
  // counts as done.
  bool ProcessRubberSheet::fillFromInputArea(TileManager &otile, const Interpolator &interp) {
    const int windowSamples = interp.Samples();
    const int windowLines = interp.Lines();
    const double hotSample = interp.HotSample();
    const double hotLine = interp.HotLine();

    // The input area under every interpolation window of the tile.
    int minSample = std::numeric_limits<int>::max();
    int maxSample = std::numeric_limits<int>::min();
    int minLine = std::numeric_limits<int>::max();
    int maxLine = std::numeric_limits<int>::min();
    for (int i = 0; i < otile.size(); i++) {
      if (m_lineMap[i] != Null) {
        // First sample of this pixel's window. With a hot sample of 1, position 10.3 gives
        // floor(9.3) = 9, and a window four samples wide covers 9 to 12. A plain cast would go
        // wrong at the cube's edge: position 0.6 gives -0.4, which floor takes to -1 but a cast to
        // 0.
        const int first = int(std::floor(m_sampMap[i] - hotSample));
        const int top = int(std::floor(m_lineMap[i] - hotLine));
        minSample = std::min(minSample, first);
        maxSample = std::max(maxSample, first);
        minLine = std::min(minLine, top);
        maxLine = std::max(maxLine, top);
      }
    }
    // The bounds still have their starting extremes, so no pixel mapped.
    if (minSample > maxSample) {
      otile = Null;
      return true;
    }

    // A mapping that spreads one tile over a much larger input area is
    // cheaper to read window by window.
    const qint64 areaSamples = qint64(maxSample) - minSample + windowSamples;
    const qint64 areaLines = qint64(maxLine) - minLine + windowLines;
    // For a 128 by 128 tile the limit is 4 * 16384 + 256 = 65792 input pixels. The 256 counts
    // mostly for small tiles, where the kernel margin is a large share of the area.
    if (areaSamples * areaLines > 4 * qint64(otile.size()) + 256) {
      return false;
    }

    Cube &in = *InputCubes[0];
    Portal area(int(areaSamples), int(areaLines), in.pixelType());
    area.SetBasePosition(minSample, minLine, otile.Band());
    in.read(area);

    // Room for one kernel of up to 16 values, such as 4 by 4; windowSamples * windowLines must not
    // exceed that.
    double window[16];
    for (int i = 0; i < otile.size(); i++) {
      if (m_lineMap[i] == Null) {
        otile[i] = Null;
        continue;
      }
      const int first = int(std::floor(m_sampMap[i] - hotSample)) - minSample;
      const int top = int(std::floor(m_lineMap[i] - hotLine)) - minLine;
      // Buffer rows are areaSamples apart but the kernel's are windowSamples apart, so the window
      // is packed row by row. With 15 samples a row, top 2 and first 3 start at 2 * 15 + 3 = 33.
      const double *corner = area.DoubleData() + qint64(top) * areaSamples + first;
      for (int j = 0; j < windowLines; j++) {
        for (int k = 0; k < windowSamples; k++) {
          window[j * windowSamples + k] = corner[j * areaSamples + k];
        }
      }
      otile[i] = interp.Interpolate(m_sampMap[i], m_lineMap[i], window);
    }
    return true;
  }

  // Expects the quad still at the front of the queue; both branches take it off.
  void ProcessRubberSheet::refineQuad(std::deque<Quad> &quadList, Transform &trans,
                                      std::vector<double> &lineMap,
                                      std::vector<double> &sampMap, bool small) {
    if (small) {
      SlowQuad(quadList, trans, lineMap, sampMap);
    }
    else {
      SplitQuad(quadList);
    }
  }

  // Settles the front quad by a fit, by Null or pixel by pixel, or replaces it with four children.
  // Each way out must remove it from the queue, or the loop in QuadTree would not end.
  void ProcessRubberSheet::ProcessQuad(std::deque<Quad> &quadList, Transform &trans,
                                       std::vector<double> &lineMap,
                                       std::vector<double> &sampMap) {
    const Quad quad = quadList.front();
    // A quad of exactly p_endQuadSize lines is small too: with 8, eline - sline is 7. A tile of
    // 128 thus splits at most four times, through 64, 32 and 16 to 8. Being small does not rule
    // out a fit; it decides what happens when the fit fails.
    const bool small = (quad.eline - quad.sline) < p_endQuadSize;

    // Corner order is upper left, upper right, lower left, lower right. The matrix rows and the
    // fitted values below rely on it.
    const double oline[4] = {double(quad.sline), double(quad.sline), double(quad.eline),
                             double(quad.eline)};
    const double osamp[4] = {double(quad.ssamp), double(quad.esamp), double(quad.ssamp),
                             double(quad.esamp)};
    double iline[4];
    double isamp[4];
    int badCorners = 0;
    for (int c = 0; c < 4; c++) {
      if (!mapsTo(trans, isamp[c], iline[c], osamp[c], oline[c])) {
        badCorners++;
      }
    }

    if (badCorners == 4) {
      if (small) {
        SlowQuad(quadList, trans, lineMap, sampMap);
        return;
      }
      // A forced quad keeps splitting around the position until it is small, and SlowQuad then
      // tries each pixel there.
      const bool forced = m_forceSamp != Null && m_forceLine != Null &&
                          m_forceSamp >= quad.ssamp && m_forceSamp <= quad.esamp &&
                          m_forceLine >= quad.sline && m_forceLine <= quad.eline;
      if (forced) {
        SplitQuad(quadList);
        return;
      }

      // The corners miss, but something may map inside: probe the edges and
      // the middle row and column at every fourth pixel.
      const int midSample = (quad.ssamp + quad.esamp) / 2;
      const int midLine = (quad.sline + quad.eline) / 2;
      // The edge probes start one pixel in, as the corners have already failed, and the first hit
      // ends the search. An island that touches no probe becomes Null with the quad, which is the
      // case ForceSplitPosition covers.
      const bool anyMaps =
          TestLine(trans, quad.ssamp + 1, quad.esamp - 1, quad.sline, quad.sline, 4) ||
          TestLine(trans, quad.ssamp + 1, quad.esamp - 1, quad.eline, quad.eline, 4) ||
          TestLine(trans, quad.ssamp, quad.ssamp, quad.sline + 1, quad.eline - 1, 4) ||
          TestLine(trans, quad.esamp, quad.esamp, quad.sline + 1, quad.eline - 1, 4) ||
          TestLine(trans, midSample, midSample, quad.sline + 1, quad.eline - 1, 4) ||
          TestLine(trans, quad.ssamp + 1, quad.esamp - 1, midLine, midLine, 4);
      if (anyMaps) {
        SplitQuad(quadList);
        return;
      }

      for (int line = quad.sline; line <= quad.eline; line++) {
        const int row = (line - quad.slineTile) * p_startQuadSize;
        for (int samp = quad.ssamp; samp <= quad.esamp; samp++) {
          lineMap[row + samp - quad.ssampTile] = Null;
        }
      }
      quadList.pop_front();
      return;
    }

    // A fit needs all four corners, so a partly mapped quad is refined.
    if (badCorners > 0) {
      refineQuad(quadList, trans, lineMap, sampMap, small);
      return;
    }

    // Fit input = c1 * line + c2 * sample + c3 * sample * line + c4 through
    // the four corners, exactly, by Cramer's rule.
    double matrix[4][4];
    for (int c = 0; c < 4; c++) {
      matrix[c][0] = oline[c];
      matrix[c][1] = osamp[c];
      matrix[c][2] = osamp[c] * oline[c];
      matrix[c][3] = 1.0;
    }
    const double det = Det4x4(matrix);
    // A quad one line or one sample wide has coinciding corners, hence equal matrix rows and a
    // zero determinant.
    if (det == 0.0) {
      refineQuad(quadList, trans, lineMap, sampMap, small);
      return;
    }

    double lineCoef[4];
    double sampCoef[4];
    for (int k = 0; k < 4; k++) {
      double replaced[4][4];
      for (int c = 0; c < 4; c++) {
        for (int col = 0; col < 4; col++) replaced[c][col] = matrix[c][col];
        replaced[c][k] = iline[c];
      }
      lineCoef[k] = Det4x4(replaced) / det;
      // Overwrites the same column k with the sample values, so the line coefficient must be
      // computed before this.
      for (int c = 0; c < 4; c++) replaced[c][k] = isamp[c];
      sampCoef[k] = Det4x4(replaced) / det;
    }

    // The fit must also hold at the centre.
    const double centreSamp = (quad.ssamp + quad.esamp) * 0.5;
    const double centreLine = (quad.sline + quad.eline) * 0.5;
    double centreInSamp = 0.0;
    double centreInLine = 0.0;
    if (!mapsTo(trans, centreInSamp, centreInLine, centreSamp, centreLine)) {
      refineQuad(quadList, trans, lineMap, sampMap, small);
      return;
    }
    const double fitLine = lineCoef[0] * centreLine + lineCoef[1] * centreSamp +
                           lineCoef[2] * centreSamp * centreLine + lineCoef[3];
    const double fitSamp = sampCoef[0] * centreLine + sampCoef[1] * centreSamp +
                           sampCoef[2] * centreSamp * centreLine + sampCoef[3];
    // The fit may miss by up to half an input pixel on each axis; exactly 0.5 still passes.
    if (std::fabs(fitLine - centreInLine) > 0.5 || std::fabs(fitSamp - centreInSamp) > 0.5) {
      refineQuad(quadList, trans, lineMap, sampMap, small);
      return;
    }

    // Fill the quad from the fit, stepping along each line.
    double lineStart = lineCoef[0] * quad.sline + lineCoef[1] * quad.ssamp +
                       lineCoef[2] * quad.ssamp * quad.sline + lineCoef[3];
    double sampStart = sampCoef[0] * quad.sline + sampCoef[1] * quad.ssamp +
                       sampCoef[2] * quad.ssamp * quad.sline + sampCoef[3];
    const double lineStartStep = lineCoef[0] + lineCoef[2] * quad.ssamp;
    const double sampStartStep = sampCoef[0] + sampCoef[2] * quad.ssamp;
    for (int line = quad.sline; line <= quad.eline; line++) {
      const double lineStep = lineCoef[1] + lineCoef[2] * line;
      const double sampStep = sampCoef[1] + sampCoef[2] * line;
      double inLine = lineStart;
      double inSamp = sampStart;
      const int row = (line - quad.slineTile) * p_startQuadSize - quad.ssampTile;
      for (int samp = quad.ssamp; samp <= quad.esamp; samp++) {
        lineMap[row + samp] = inLine;
        sampMap[row + samp] = inSamp;
        inLine += lineStep;
        inSamp += sampStep;
      }
      lineStart += lineStartStep;
      sampStart += sampStartStep;
    }
    quadList.pop_front();
  }

  void ProcessRubberSheet::SplitQuad(std::deque<Quad> &quadList) {
    // Copied before pop_front destroys the element, since the children are built from it.
    const Quad quad = quadList.front();
    quadList.pop_front();

    // The same half for both axes: quads are square.
    const int n = (quad.eline + 1 - quad.sline) / 2;
    Quad child = quad;

    child.eline = quad.sline + n - 1;
    child.esamp = quad.ssamp + n - 1;
    quadList.push_back(child);

    // Bounds not assigned here carry over from the child before, so the order of these blocks
    // matters.
    child.ssamp = quad.ssamp + n;
    child.esamp = quad.esamp;
    quadList.push_back(child);

    child.sline = quad.sline + n;
    child.eline = quad.eline;
    child.ssamp = quad.ssamp;
    child.esamp = quad.ssamp + n - 1;
    quadList.push_back(child);

    child.ssamp = quad.ssamp + n;
    child.esamp = quad.esamp;
    quadList.push_back(child);
  }

  void ProcessRubberSheet::SlowQuad(std::deque<Quad> &quadList, Transform &trans,
                                    std::vector<double> &lineMap,
                                    std::vector<double> &sampMap) {
    const Quad quad = quadList.front();
    quadList.pop_front();

    for (int line = quad.sline; line <= quad.eline; line++) {
      const int row = (line - quad.slineTile) * p_startQuadSize - quad.ssampTile;
      for (int samp = quad.ssamp; samp <= quad.esamp; samp++) {
        // Null goes in first, so a pixel that fails the test below does not keep a line position
        // from an earlier tile.
        lineMap[row + samp] = Null;
        double inSamp = 0.0;
        double inLine = 0.0;
        if (trans.Xform(inSamp, inLine, samp, line) && insideInput(inSamp, inLine)) {
          lineMap[row + samp] = inLine;
          sampMap[row + samp] = inSamp;
        }
      }
    }
  }

  // Tries a rectangle of points at the given step; equal bounds on one axis make it a line. An
  // empty range returns false. A mapped position counts even if it lies off the input.
  bool ProcessRubberSheet::TestLine(Transform &trans, int ssamp, int esamp, int sline,
                                    int eline, int increment) {
    for (int line = sline; line <= eline; line += increment) {
      for (int samp = ssamp; samp <= esamp; samp += increment) {
        double inSamp = 0.0;
        double inLine = 0.0;
        if (trans.Xform(inSamp, inLine, samp, line)) {
          return true;
        }
      }
    }
    return false;
  }

  double ProcessRubberSheet::Det3x3(double m[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  }

  // Expands along row 0: minor k leaves out that row and column k, mc counts the columns kept, and
  // the sign alternates from plus.
  double ProcessRubberSheet::Det4x4(double m[4][4]) {
    double det = 0.0;
    double sign = 1.0;
    for (int k = 0; k < 4; k++) {
      double minor[3][3];
      for (int r = 1; r < 4; r++) {
        int mc = 0;
        for (int c = 0; c < 4; c++) {
          if (c != k) minor[r - 1][mc++] = m[r][c];
        }
      }
      det += sign * m[0][k] * Det3x3(minor);
      sign = -sign;
    }
    return det;
  }

  // Walks the input band by band and leaves writing to transformPatch. Output pixels that no patch
  // reaches are not written at all.
  void ProcessRubberSheet::processPatchTransform(Transform &trans, Interpolator &interp) {
    checkCubeCounts();
    Cube &in = *InputCubes[0];
    Cube &out = *OutputCubes[0];

    Portal iportal(interp.Samples(), interp.Lines(), in.pixelType(), interp.HotSample(),
                   interp.HotLine());
    // One pixel in size, because patches write pixels singly and skip those without data.
    Brick obrick(out.sampleCount(), out.lineCount(), out.bandCount(), 1, 1, 1, out.pixelType());

    // Counted with the same steps as the run below, so the total matches the CheckStatus calls.
    // With 10 lines, start 1 and step 4, rows begin at 1, 5 and 9.
    int patchRows = 0;
    for (int line = m_patchStartLine; line <= in.lineCount(); line += m_patchLineIncrement) {
      patchRows++;
    }
    int patchColumns = 0;
    for (int samp = m_patchStartSample; samp <= in.sampleCount();
         samp += m_patchSampleIncrement) {
      patchColumns++;
    }
    p_progress->SetMaximumSteps(patchRows * patchColumns * in.bandCount());
    p_progress->CheckStatus();

    for (int band = 1; band <= in.bandCount(); band++) {
      if (m_bandChangeFunct) {
        m_bandChangeFunct(band);
      }
      // Sets the band for the patches: transformPatch takes it from iportal.Band().
      iportal.SetPosition(1.0, 1.0, band);

      for (int line = m_patchStartLine; line <= in.lineCount(); line += m_patchLineIncrement) {
        for (int samp = m_patchStartSample; samp <= in.sampleCount();
             samp += m_patchSampleIncrement) {
          transformPatch(samp, samp + m_patchSamples - 1, line, line + m_patchLines - 1, obrick,
                         iportal, trans, interp);
          p_progress->CheckStatus();
        }
      }
    }
  }

  // Fills the patch's output footprint or passes the patch to splitPatch, which calls back with
  // its quarters. The bounds are doubles because quarters can end between pixels. A patch with no
  // mapped corner is dropped without a look inside.
  void ProcessRubberSheet::transformPatch(double ssamp, double esamp, double sline,
                                          double eline, Brick &obrick, Portal &iportal,
                                          Transform &trans, Interpolator &interp) {
    Cube &in = *InputCubes[0];
    Cube &out = *OutputCubes[0];

    // Keep the patch inside the input, at least two pixels wide.
    if (esamp > in.sampleCount()) {
      esamp = in.sampleCount();
      // With 101 samples, a patch starting at 101 is cut to end at 101 as well; moving its start
      // to 100 keeps the corners apart.
      if (esamp == ssamp) ssamp = esamp - 1;
    }
    if (eline > in.lineCount()) {
      eline = in.lineCount();
      if (eline == sline) sline = eline - 1;
    }

    const double isamp[4] = {ssamp, esamp, ssamp, esamp};
    const double iline[4] = {sline, sline, eline, eline};
    double osamp[4];
    double oline[4];
    int mapped = 0;
    for (int c = 0; c < 4; c++) {
      if (mapsTo(trans, osamp[c], oline[c], isamp[c], iline[c])) {
        mapped++;
      }
    }
    if (mapped == 0) {
      return;
    }
    if (mapped < 4) {
      splitPatch(ssamp, esamp, sline, eline, obrick, iportal, trans, interp);
      return;
    }

    double minSamp = osamp[0];
    double maxSamp = osamp[0];
    double minLine = oline[0];
    double maxLine = oline[0];
    for (int c = 1; c < 4; c++) {
      if (osamp[c] < minSamp) minSamp = osamp[c];
      if (osamp[c] > maxSamp) maxSamp = osamp[c];
      if (oline[c] < minLine) minLine = oline[c];
      if (oline[c] > maxLine) maxLine = oline[c];
    }
    // The start is truncated and the end rounded: 10.7 to 14.6 becomes 10 to 15. This is the
    // bounding box of the corners, so footprints can overlap, and a later patch overwrites an
    // earlier one wherever it has data.
    int oss = int(minSamp);
    int oes = int(maxSamp + 0.5);
    int osl = int(minLine);
    int oel = int(maxLine + 0.5);

    if (oes <= 0 || oel <= 0 || oss > out.sampleCount() || osl > out.lineCount()) {
      return;
    }
    if (oss < 1) oss = 1;
    if (osl < 1) osl = 1;
    if (oes > out.sampleCount()) oes = out.sampleCount();
    if (oel > out.lineCount()) oel = out.lineCount();

    // In an output of 1000 samples, a footprint of 500 passes and one of 501 is split. This also
    // catches a patch whose corners land on opposite sides of the output.
    if (oes - oss + 1 > 0.5 * out.sampleCount() || oel - osl + 1 > 0.5 * out.lineCount()) {
      splitPatch(ssamp, esamp, sline, eline, obrick, iportal, trans, interp);
      return;
    }

    // Affine fits from output back to input over the four corners.
    BasisFunction isampFunc("Ax+By+C", 3, 3);
    BasisFunction ilineFunc("Dx+Ey+F", 3, 3);
    LeastSquares isampLsq(isampFunc, false, 0, 0, false);
    LeastSquares ilineLsq(ilineFunc, false, 0, 0, false);
    try {
      for (int c = 0; c < 4; c++) {
        const std::vector<double> vars = {osamp[c], oline[c], 1.0};
        isampLsq.AddKnown(vars, isamp[c], 1.0);
        ilineLsq.AddKnown(vars, iline[c], 1.0);
      }
      isampLsq.Solve(LeastSquares::QRD);
      ilineLsq.Solve(LeastSquares::QRD);
    }
    catch (IException &) {
      splitPatch(ssamp, esamp, sline, eline, obrick, iportal, trans, interp);
      return;
    }
    // Four points overdetermine three coefficients, so the residuals show how far the mapping is
    // from affine. Missing any corner by more than half an input pixel on either axis splits the
    // patch.
    for (int c = 0; c < 4; c++) {
      if (std::fabs(isampLsq.Residual(c)) > 0.5 || std::fabs(ilineLsq.Residual(c)) > 0.5) {
        splitPatch(ssamp, esamp, sline, eline, obrick, iportal, trans, interp);
        return;
      }
    }

    const double A = isampFunc.Coefficient(0);
    const double B = isampFunc.Coefficient(1);
    const double C = isampFunc.Coefficient(2);
    const double D = ilineFunc.Coefficient(0);
    const double E = ilineFunc.Coefficient(1);
    const double F = ilineFunc.Coefficient(2);

    InputWindow window(in, iportal, interp);
    const int band = iportal.Band();
    for (int line = osl; line <= oel; line++) {
      // Computed afresh for each line, so rounding from the repeated additions builds up along one
      // line at most.
      double inSamp = A * oss + B * line + C;
      double inLine = D * oss + E * line + F;
      for (int samp = oss; samp <= oes; samp++) {
        const double value = window.valueAt(inSamp, inLine, band);
        // Only "no data" leaves the output as it was; saturation is written.
        if (!IsNullPixel(value)) {
          obrick.SetBasePosition(samp, line, band);
          obrick[0] = value;
          out.write(obrick);
        }
        inSamp += A;
        inLine += D;
      }
    }
  }

  void ProcessRubberSheet::splitPatch(double ssamp, double esamp, double sline, double eline,
                                      Brick &obrick, Portal &iportal, Transform &trans,
                                      Interpolator &interp) {
    // Ends the recursion once both sides are short. A side of 4 pixels gets there after six
    // halvings, 4 / 64 = 0.0625, and a piece that still has no fit is left unwritten.
    if (esamp - ssamp < 0.1 && eline - sline < 0.1) {
      return;
    }
    // The quarters share their middle edges, so no strip of input between them is left out.
    const double midSamp = (ssamp + esamp) * 0.5;
    const double midLine = (sline + eline) * 0.5;
    transformPatch(ssamp, midSamp, sline, midLine, obrick, iportal, trans, interp);
    transformPatch(midSamp, esamp, sline, midLine, obrick, iportal, trans, interp);
    transformPatch(ssamp, midSamp, midLine, eline, obrick, iportal, trans, interp);
    transformPatch(midSamp, esamp, midLine, eline, obrick, iportal, trans, interp);
  }
}
