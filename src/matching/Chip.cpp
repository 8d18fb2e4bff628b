#include "Chip.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <geos/geom/Coordinate.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/geom/Point.h>

#include <tnt_array2d_utils.h>

#include "Buffer.h"
#include "Camera.h"
#include "Cube.h"
#include "IException.h"
#include "IString.h"
#include "LineManager.h"
#include "PolygonTools.h"
#include "Projection.h"
#include "SpecialPixel.h"
#include "Statistics.h"
#include "TProjection.h"

namespace Tavi {
  namespace {
    const double LargestDouble = std::numeric_limits<double>::max();

    /**
     * The bounding window of a chip's interpolation windows is read whole
     * while it holds at most this many times the pixels of the windows
     * themselves (or this small a block at any rate); beyond that, as for a
     * chip that spreads thinly over a large area, single windows are read.
     */
    const long long BoundingWindowRatio = 4;
    const long long SmallBoundingWindow = 1 << 16;

    /**
     * The cubic convolution at a whole cube position, without evaluating it:
     * there the weights are exactly 0, 1, 0, 0 in both directions, so each
     * row and the sum of rows start from a product with 0 and add the
     * centre pixel and more products with 0. With every window value finite
     * and not special (the kernel's own condition for using the cubic) that
     * sum is the centre pixel, and a centre of either zero sums to +0 since
     * the sum of rows starts at +0. Otherwise (a special or non-finite
     * value, whose product with 0 is not 0) the kernel is evaluated.
     */
    bool wholeCubicValue(const double *first, long long rowLength, double &value) {
      for (int j = 0; j < 4; j++) {
        const double *row = first + j * rowLength;
        for (int i = 0; i < 4; i++) {
          if (!std::isfinite(row[i]) || IsSpecial(row[i])) return false;
        }
      }
      const double centre = first[rowLength + 1];
      value = centre == 0.0 ? 0.0 : centre;
      return true;
    }

    /**
     * One ground model of a cube for the geometric load: its camera, or
     * failing that its projection. Both failures are kept for the message.
     */
    struct GroundModel {
      Camera *camera = nullptr;
      TProjection *projection = nullptr;

      //! The ground of an image position; false where there is none.
      bool toGround(double sample, double line, double &latitude, double &longitude) const {
        if (camera) {
          camera->SetImage(sample, line);
          if (!camera->HasSurfaceIntersection()) return false;
          latitude = camera->UniversalLatitude();
          longitude = camera->UniversalLongitude();
          return true;
        }
        projection->SetWorld(sample, line);
        if (!projection->IsGood()) return false;
        latitude = projection->UniversalLatitude();
        longitude = projection->UniversalLongitude();
        return true;
      }

      //! The image position of a ground point; false where there is none.
      bool toImage(double latitude, double longitude, double &sample, double &line) const {
        if (camera) {
          camera->SetUniversalGround(latitude, longitude);
          if (!camera->HasSurfaceIntersection()) return false;
          sample = camera->Sample();
          line = camera->Line();
          return true;
        }
        projection->SetUniversalGround(latitude, longitude);
        if (!projection->IsGood()) return false;
        sample = projection->WorldX();
        line = projection->WorldY();
        return true;
      }
    };

    GroundModel groundModelOf(Cube &cube, const QString &whose) {
      GroundModel model;
      IException cameraError;
      try {
        model.camera = cube.camera();
        if (model.camera) return model;
        throw IException(IException::ProgrammerError,
                         "The cube [" + cube.fileName() + "] gave no camera", TAVI_FILEINFO);
      }
      catch (IException &e) {
        cameraError = e;
      }
      IException projectionError;
      try {
        model.projection = dynamic_cast<TProjection *>(cube.projection());
        if (model.projection) return model;
        throw IException(IException::ProgrammerError,
                         "The cube [" + cube.fileName() + "] gave no ground projection",
                         TAVI_FILEINFO);
      }
      catch (IException &e) {
        projectionError = e;
      }
      IException failure(IException::UserError,
                         "Can not geom chip. " + whose + " [" + cube.fileName() +
                             "] is not a camera or map projection",
                         TAVI_FILEINFO);
      failure.append(cameraError);
      failure.append(projectionError);
      throw failure;
    }

    /**
     * What Extract copies: the target's lines show source lines firstLine
     * + 1 on, and in each the target samples first to last show source
     * samples firstSample + first on; everything else is Null.
     */
    struct Window {
      const double *source;
      int sourceSamples, sourceLines;
      double *target;
      int targetSamples, targetLines;
      int firstSample, firstLine;
      int first, last;
    };

    __attribute__((always_inline)) inline void copyWindowBody(const Window &w) {
      // A window wholly inside the source is row after row of plain copies.
      if (w.first == 1 && w.last == w.targetSamples && w.firstLine >= 0 &&
          w.firstLine + w.targetLines <= w.sourceLines) {
        const double *__restrict source =
            w.source + std::size_t(w.firstLine) * w.sourceSamples + w.firstSample;
        double *__restrict target = w.target;
        const int width = w.targetSamples;
        for (int i = 0; i < w.targetLines; i++) {
          for (int j = 0; j < width; j++) target[j] = source[j];
          source += w.sourceSamples;
          target += width;
        }
        return;
      }
      for (int i = 1; i <= w.targetLines; i++) {
        const int sourceLine = w.firstLine + i;
        double *__restrict target = w.target + std::size_t(i - 1) * w.targetSamples;
        if (sourceLine < 1 || sourceLine > w.sourceLines) {
          for (int j = 0; j < w.targetSamples; j++) target[j] = Null;
          continue;
        }
        const double *__restrict source =
            w.source + std::size_t(sourceLine - 1) * w.sourceSamples + (w.firstSample - 1);
        for (int j = 1; j < w.first; j++) target[j - 1] = Null;
        for (int j = w.first; j <= w.last; j++) target[j - 1] = source[j];
        for (int j = w.last + 1; j <= w.targetSamples; j++) target[j - 1] = Null;
      }
    }

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    //! The same copy in the wider moves of processors that have them.
    __attribute__((target("avx2"))) void copyWindowAvx2(const Window &w) {
      copyWindowBody(w);
    }

    //! Asked once, on first use: the processor's features are known only after their detection.
    bool hasAvx2() {
      static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
      }();
      return has;
    }
#endif

    void copyWindow(const Window &w) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
      if (hasAvx2()) {
        copyWindowAvx2(w);
        return;
      }
#endif
      copyWindowBody(w);
    }

    //! The corner a point slot takes from its rectangle.
    enum Corner { StartStart, StartEnd, EndStart, EndEnd };

    struct Slot {
      Corner corner;
      int startSample, startLine, endSample, endLine;
      double dx = 0.0, dy = 0.0, xs = 0.0, xl = 0.0;
    };
  }


  Chip::Chip() {
    Init(3, 3);
  }


  Chip::Chip(const int samples, const int lines) {
    Init(samples, lines);
  }


  Chip::Chip(const Chip &other)
      : m_samples(other.m_samples), m_lines(other.m_lines), m_values(other.m_values),
        m_tackSample(other.m_tackSample), m_tackLine(other.m_tackLine),
        m_cubeTackSample(other.m_cubeTackSample), m_cubeTackLine(other.m_cubeTackLine),
        m_validMinimum(other.m_validMinimum), m_validMaximum(other.m_validMaximum),
        m_chipSample(other.m_chipSample), m_chipLine(other.m_chipLine),
        m_cubeSample(other.m_cubeSample), m_cubeLine(other.m_cubeLine),
        m_clipPolygon(other.m_clipPolygon ? PolygonTools::CopyMultiPolygon(*other.m_clipPolygon)
                                          : nullptr),
        m_affine(other.m_affine), m_readInterpolator(other.m_readInterpolator),
        m_filename(other.m_filename) {
  }


  Chip::~Chip() {
  }


  Chip &Chip::operator=(const Chip &other) {
    if (this == &other) return *this;
    std::unique_ptr<geos::geom::MultiPolygon> clip =
        other.m_clipPolygon ? PolygonTools::CopyMultiPolygon(*other.m_clipPolygon) : nullptr;
    m_samples = other.m_samples;
    m_lines = other.m_lines;
    m_values = other.m_values;
    m_tackSample = other.m_tackSample;
    m_tackLine = other.m_tackLine;
    m_cubeTackSample = other.m_cubeTackSample;
    m_cubeTackLine = other.m_cubeTackLine;
    m_validMinimum = other.m_validMinimum;
    m_validMaximum = other.m_validMaximum;
    m_chipSample = other.m_chipSample;
    m_chipLine = other.m_chipLine;
    m_cubeSample = other.m_cubeSample;
    m_cubeLine = other.m_cubeLine;
    m_clipPolygon = std::move(clip);
    m_affine = other.m_affine;
    m_readInterpolator = other.m_readInterpolator;
    m_filename = other.m_filename;
    return *this;
  }


  /**
   * A new chip stands at cube position (0, 0) with its tack pixel, which is
   * where the identity transform puts it, until it is tacked or loaded.
   */
  void Chip::Init(const int samples, const int lines) {
    m_samples = 0;
    m_lines = 0;
    m_tackSample = 0;
    m_tackLine = 0;
    m_cubeTackSample = 0.0;
    m_cubeTackLine = 0.0;
    m_readInterpolator = Interpolator::CubicConvolutionKernel;
    SetSize(samples, lines);
    m_validMinimum = ValidMinimum;
    m_validMaximum = LargestDouble;
    m_chipSample = m_tackSample;
    m_chipLine = m_tackLine;
    m_cubeSample = 0.0;
    m_cubeLine = 0.0;
  }


  void Chip::SetSize(const int samples, const int lines) {
    if (samples <= 0 || lines <= 0) {
      throw IException(IException::UserError,
                       "Unable to set chip size to [" + toString(samples) + ", " +
                           toString(lines) + "]. Samples and lines must be greater than zero.",
                       TAVI_FILEINFO);
    }
    m_values.assign(std::size_t(samples) * std::size_t(lines), 0.0);
    m_samples = samples;
    m_lines = lines;
    m_affine.Identity();
    m_tackSample = (samples - 1) / 2 + 1;
    m_tackLine = (lines - 1) / 2 + 1;
  }


  void Chip::SetValidRange(const double minimum, const double maximum) {
    if (!(minimum < maximum)) {
      throw IException(IException::ProgrammerError,
                       "Unable to set valid chip range to [" + toString(minimum, 14) + ", " +
                           toString(maximum, 14) +
                           "]. First parameter must be smaller than the second.",
                       TAVI_FILEINFO);
    }
    m_validMinimum = minimum;
    m_validMaximum = maximum;
  }


  void Chip::SetAllValues(const double &value) {
    std::fill(m_values.begin(), m_values.end(), value);
  }


  void Chip::TackCube(const double cubeSample, const double cubeLine) {
    m_cubeTackSample = cubeSample;
    m_cubeTackLine = cubeLine;
    m_affine.Identity();
    m_affine.Translate(m_cubeTackSample, m_cubeTackLine);
  }


  void Chip::SetChipPosition(const double sample, const double line) {
    m_chipSample = sample;
    m_chipLine = line;
    m_affine.Compute(sample - m_tackSample, line - m_tackLine);
    m_cubeSample = m_affine.TargetX();
    m_cubeLine = m_affine.TargetY();
  }


  void Chip::SetCubePosition(const double sample, const double line) {
    m_cubeSample = sample;
    m_cubeLine = line;
    m_affine.ComputeInverse(sample, line);
    m_chipSample = m_affine.SourceX() + m_tackSample;
    m_chipLine = m_affine.SourceY() + m_tackLine;
  }


  bool Chip::IsInsideChip(double cubeSample, double cubeLine) {
    const int halfSamples = (m_samples - 1) / 2;
    const int halfLines = (m_lines - 1) / 2;
    return cubeSample >= m_cubeTackSample - halfSamples &&
           cubeSample <= m_cubeTackSample + halfSamples &&
           cubeLine >= m_cubeTackLine - halfLines && cubeLine <= m_cubeTackLine + halfLines;
  }


  void Chip::SetClipPolygon(const geos::geom::MultiPolygon &polygon) {
    m_clipPolygon = PolygonTools::CopyMultiPolygon(polygon);
  }


  void Chip::Load(Cube &cube, const double rotation, const double scale, const int band) {
    m_affine.Identity();
    // Scaling the identity by 1 and turning it by 0 leave both of its
    // matrices exactly as they are, so a plain load spares the inversions.
    if (!(scale == 1.0 && rotation == 0.0)) {
      m_affine.Scale(scale);
      m_affine.Rotate(rotation);
    }
    m_affine.Translate(m_cubeTackSample, m_cubeTackLine);
    Read(cube, band);
    m_filename = cube.fileName();
  }


  void Chip::Load(Cube &cube, const Affine &transform, const bool &keepPoly, const int band) {
    m_affine = transform;
    if (!keepPoly) {
      m_clipPolygon.reset();
    }
    Read(cube, band);
    m_filename = cube.fileName();
  }


  void Chip::Load(Cube &cube, Chip &match, Cube &matchChipCube, const double scale,
                  const int band) {
    const GroundModel matchModel = groundModelOf(matchChipCube, "Match chip cube");
    const GroundModel model = groundModelOf(cube, "Chip cube");

    std::vector<Slot> pointSlots;
    for (Corner corner : {StartStart, StartEnd, EndStart, EndEnd}) {
      pointSlots.push_back({corner, 1, 1, m_samples - 1, m_lines - 1});
    }
    auto usable = [this](const Slot &slot) {
      return slot.startSample >= 1 && slot.startSample <= m_samples - 1 &&
             slot.endSample >= 1 && slot.endSample <= m_samples - 1 && slot.startLine >= 1 &&
             slot.startLine <= m_lines - 1 && slot.endLine >= 1 && slot.endLine <= m_lines - 1;
    };

    // Each slot keeps its own corner: when a corner is given up, the slot
    // after it moves into its place in the list and is tried next.
    std::size_t position = 0;
    while (position < pointSlots.size()) {
      Slot &slot = pointSlots[position];
      bool found = false;
      while (!found && usable(slot)) {
        const bool startSample = slot.corner == StartStart || slot.corner == StartEnd;
        const bool startLine = slot.corner == StartStart || slot.corner == EndStart;
        const int s = startSample ? slot.startSample : slot.endSample;
        const int l = startLine ? slot.startLine : slot.endLine;

        const double dx = s - m_tackSample;
        const double dy = l - m_tackLine;
        match.SetChipPosition(dx + match.TackSample(), dy + match.TackLine());
        double latitude = 0.0;
        double longitude = 0.0;
        double xs = 0.0;
        double xl = 0.0;
        found = matchModel.toGround(match.CubeSample(), match.CubeLine(), latitude, longitude) &&
                model.toImage(latitude, longitude, xs, xl);
        if (found) {
          slot.dx = dx;
          slot.dy = dy;
          slot.xs = xs;
          slot.xl = xl;
          if (position >= 2) {
            const double tolerance = pointSlots.size() == 3 ? 2.0 : 1.0;
            found = !PointsColinear(pointSlots[0].xs, pointSlots[0].xl, pointSlots[1].xs, pointSlots[1].xl, xs, xl,
                                    tolerance);
          }
        }
        if (!found) {
          const std::vector<int> moved =
              MovePoints(slot.startSample, slot.startLine, slot.endSample, slot.endLine);
          slot.startSample = moved[0];
          slot.startLine = moved[1];
          slot.endSample = moved[2];
          slot.endLine = moved[3];
        }
      }
      if (found) {
        position++;
      }
      else {
        pointSlots.erase(pointSlots.begin() + position);
      }
    }

    if (pointSlots.size() < 3) {
      throw IException(IException::UserError,
                       "Cannot find enough points to perform Affine transformation. "
                       "Unable to load chip from [" + cube.fileName() + "] to match chip from [" +
                           matchChipCube.fileName() + "].",
                       TAVI_FILEINFO);
    }

    std::vector<double> x, y, xp, yp;
    for (const Slot &slot : pointSlots) {
      x.push_back(slot.dx);
      y.push_back(slot.dy);
      xp.push_back(slot.xs);
      yp.push_back(slot.xl);
    }
    Affine transform;
    transform.Solve(x.data(), y.data(), xp.data(), yp.data(), int(pointSlots.size()));
    transform.Scale(scale);
    transform.Compute(0.0, 0.0);
    transform.Translate(m_cubeTackSample - transform.TargetX(),
                        m_cubeTackLine - transform.TargetY());
    m_affine = transform;

    Read(cube, band);
    m_filename = cube.fileName();
  }


  bool Chip::readable(double cubeSample, double cubeLine, int cubeSamples, int cubeLines) const {
    // Written so that a position that is not a number is outside too.
    if (!(cubeSample >= 0.5 && cubeLine >= 0.5 && cubeSample <= cubeSamples + 0.5 &&
          cubeLine <= cubeLines + 0.5)) {
      return false;
    }
    if (m_clipPolygon) {
      std::unique_ptr<geos::geom::Point> point(
          PolygonTools::globalFactory().createPoint(geos::geom::Coordinate(cubeSample, cubeLine)));
      return point->within(m_clipPolygon.get());
    }
    return true;
  }


  /**
   * A chip that its transform only moves by whole pixels, read with the
   * cubic kernel (an unrotated load at scale 1 tacked at a whole position,
   * as the interest search makes): every pixel stands at a whole cube
   * position, its window is the 4 x 4 block around it, and the windows of
   * all pixels make one block of the chip's size and 3 more, read at once.
   * The positions come from the transform's own arithmetic, the Null and
   * clip rules from readable(); a window that is not wholly finite and
   * valid goes through the kernel. False, with nothing changed, when the
   * chip is not such a chip or the block cannot be read.
   */
  bool Chip::readWholeTranslation(Cube &cube, int band) {
    if (m_readInterpolator != Interpolator::CubicConvolutionKernel) return false;
    const std::vector<double> row1 = m_affine.Coefficients(1);
    const std::vector<double> row2 = m_affine.Coefficients(2);
    const double limit = 1 << 30;
    auto whole = [limit](double value) {
      return value == std::floor(value) && std::fabs(value) < limit;
    };
    if (!(row1[0] == 1.0 && row1[1] == 0.0 && row2[0] == 0.0 && row2[1] == 1.0 &&
          whole(row1[2]) && whole(row2[2]) && m_samples < limit && m_lines < limit)) {
      return false;
    }

    // Chip offsets and sums of whole numbers below 2^31 are exact, so the
    // transform puts chip pixel (s, l) at cube sample s - tack + translation
    // (a zero of either sign, which is outside the cube either way).
    const int firstSample = 1 - m_tackSample + int(row1[2]) - 1;
    const int firstLine = 1 - m_tackLine + int(row2[2]) - 1;
    const int blockSamples = m_samples + 3;
    Buffer block(blockSamples, m_lines + 3, 1, cube.pixelType());
    block.SetBasePosition(firstSample, firstLine, band);
    try {
      cube.read(block);
    }
    catch (IException &) {
      return false;
    }

    const Interpolator interpolator(m_readInterpolator);
    const int cubeSamples = cube.sampleCount();
    const int cubeLines = cube.lineCount();
    const double *pixels = block.DoubleData();

    // Counts of the block's values that are special or not finite, summed
    // over the rectangle from the block's corner: a window holds none when
    // its four corner sums cancel, and then its value is its centre pixel.
    const std::size_t blockLines = std::size_t(m_lines) + 3;
    std::vector<int> unusable((blockLines + 1) * (blockSamples + 1), 0);
    for (std::size_t j = 0; j < blockLines; j++) {
      int rowCount = 0;
      for (int i = 0; i < blockSamples; i++) {
        const double value = pixels[j * blockSamples + i];
        rowCount += (!std::isfinite(value) || IsSpecial(value)) ? 1 : 0;
        unusable[(j + 1) * (blockSamples + 1) + i + 1] =
            unusable[j * (blockSamples + 1) + i + 1] + rowCount;
      }
    }
    auto unusableIn = [&](std::size_t j, std::size_t i) {
      const std::size_t w = blockSamples + 1;
      return unusable[(j + 4) * w + i + 4] - unusable[j * w + i + 4] -
             unusable[(j + 4) * w + i] + unusable[j * w + i];
    };

    const int sampleOffset = int(row1[2]) - m_tackSample;
    const int lineOffset = int(row2[2]) - m_tackLine;
    double windowValues[16];
    for (int l = 1; l <= m_lines; l++) {
      const double cubeLine = double(l + lineOffset);
      for (int s = 1; s <= m_samples; s++) {
        const double cubeSample = double(s + sampleOffset);
        double &value = m_values[std::size_t(l - 1) * m_samples + (s - 1)];
        // Whole positions inside the cube are those from 1 to its size.
        const bool inside = cubeSample >= 1 && cubeLine >= 1 && cubeSample <= cubeSamples &&
                            cubeLine <= cubeLines;
        if (!inside ||
            (m_clipPolygon && !readable(cubeSample, cubeLine, cubeSamples, cubeLines))) {
          value = Null;
          continue;
        }
        const double *first = pixels + std::size_t(l - 1) * blockSamples + (s - 1);
        if (unusableIn(l - 1, s - 1) == 0) {
          value = first[blockSamples + 1] == 0.0 ? 0.0 : first[blockSamples + 1];
          continue;
        }
        for (int j = 0; j < 4; j++) {
          for (int i = 0; i < 4; i++) {
            windowValues[j * 4 + i] = first[j * blockSamples + i];
          }
        }
        value = interpolator.Interpolate(cubeSample, cubeLine, windowValues);
      }
    }
    // The chip stands at its last pixel, as a pixel-by-pixel read leaves it.
    SetChipPosition(m_samples, m_lines);
    return true;
  }


  void Chip::Read(Cube &cube, const int band) {
    if (readWholeTranslation(cube, band)) return;

    const Interpolator interpolator(m_readInterpolator);
    const int window = interpolator.Samples();
    const double hotSample = interpolator.HotSample();
    const double hotLine = interpolator.HotLine();
    const int cubeSamples = cube.sampleCount();
    const int cubeLines = cube.lineCount();

    // First the cube position of every pixel and the window it needs; the
    // pixels without one are Null at once.
    struct Place {
      double sample;
      double line;
      int firstSample;
      int firstLine;
    };
    std::vector<Place> places;
    places.reserve(m_values.size());
    std::vector<std::size_t> placeOf(m_values.size(), std::size_t(-1));
    int minSample = std::numeric_limits<int>::max();
    int minLine = std::numeric_limits<int>::max();
    int maxSample = std::numeric_limits<int>::min();
    int maxLine = std::numeric_limits<int>::min();
    for (int l = 1; l <= m_lines; l++) {
      for (int s = 1; s <= m_samples; s++) {
        SetChipPosition(s, l);
        const std::size_t index = std::size_t(l - 1) * m_samples + (s - 1);
        if (!readable(m_cubeSample, m_cubeLine, cubeSamples, cubeLines)) {
          m_values[index] = Null;
          continue;
        }
        const int firstSample = int(std::floor(m_cubeSample - hotSample));
        const int firstLine = int(std::floor(m_cubeLine - hotLine));
        placeOf[index] = places.size();
        places.push_back({m_cubeSample, m_cubeLine, firstSample, firstLine});
        minSample = std::min(minSample, firstSample);
        minLine = std::min(minLine, firstLine);
        maxSample = std::max(maxSample, firstSample);
        maxLine = std::max(maxLine, firstLine);
      }
    }
    if (places.empty()) return;

    const long long boundingSamples = (long long)maxSample - minSample + window;
    const long long boundingLines = (long long)maxLine - minLine + window;
    const long long boundingPixels = boundingSamples * boundingLines;
    const long long windowPixels = (long long)places.size() * window * window;
    if (boundingPixels > std::max(SmallBoundingWindow, BoundingWindowRatio * windowPixels)) {
      readPixelByPixel(cube, band);
      return;
    }

    Buffer bounding(int(boundingSamples), int(boundingLines), 1, cube.pixelType());
    bounding.SetBasePosition(minSample, minLine, band);
    try {
      cube.read(bounding);
    }
    catch (IException &) {
      // Pixel by pixel, the values that can be read are kept and the
      // failure is raised where that read raises it.
      readPixelByPixel(cube, band);
      return;
    }

    const double *pixels = bounding.DoubleData();
    const bool cubic = m_readInterpolator == Interpolator::CubicConvolutionKernel;
    double windowValues[16];
    for (std::size_t index = 0; index < m_values.size(); index++) {
      if (placeOf[index] == std::size_t(-1)) continue;
      const Place &place = places[placeOf[index]];
      const double *first = pixels + (place.firstLine - minLine) * boundingSamples +
                            (place.firstSample - minSample);
      if (cubic && place.sample == std::floor(place.sample) &&
          place.line == std::floor(place.line)) {
        double value;
        if (wholeCubicValue(first, boundingSamples, value)) {
          m_values[index] = value;
          continue;
        }
      }
      for (int j = 0; j < window; j++) {
        for (int i = 0; i < window; i++) {
          windowValues[j * window + i] = first[j * boundingSamples + i];
        }
      }
      m_values[index] = interpolator.Interpolate(place.sample, place.line, windowValues);
    }
  }


  void Chip::readPixelByPixel(Cube &cube, int band) {
    const Interpolator interpolator(m_readInterpolator);
    const int cubeSamples = cube.sampleCount();
    const int cubeLines = cube.lineCount();
    Buffer portal(interpolator.Samples(), interpolator.Lines(), 1, cube.pixelType());
    for (int l = 1; l <= m_lines; l++) {
      for (int s = 1; s <= m_samples; s++) {
        SetChipPosition(s, l);
        double &value = m_values[std::size_t(l - 1) * m_samples + (s - 1)];
        if (!readable(m_cubeSample, m_cubeLine, cubeSamples, cubeLines)) {
          value = Null;
          continue;
        }
        portal.SetBasePosition(int(std::floor(m_cubeSample - interpolator.HotSample())),
                               int(std::floor(m_cubeLine - interpolator.HotLine())), band);
        cube.read(portal);
        value = interpolator.Interpolate(m_cubeSample, m_cubeLine, portal.DoubleData());
      }
    }
  }


  Chip Chip::Extract(int samples, int lines, int samp, int line) const {
    if (samples > m_samples || lines > m_lines) {
      throw IException(IException::ProgrammerError,
                       "Cannot extract sub-chip of size [" + toString(samples) + ", " +
                           toString(lines) + "] from chip of size [" + toString(m_samples) +
                           ", " + toString(m_lines) + "]",
                       TAVI_FILEINFO);
    }
    Chip chipped(samples, lines);
    Extract(samp, line, chipped);
    return chipped;
  }


  void Chip::Extract(int samp, int line, Chip &chipped) const {
    chipped.m_tackSample = (chipped.m_samples - 1) / 2 + 1;
    chipped.m_tackLine = (chipped.m_lines - 1) / 2 + 1;

    const int firstSample = samp - chipped.m_tackSample;
    const int width = chipped.m_samples;
    // Target samples first to last show source samples 1 to m_samples;
    // those before and after lie outside.
    const int first = std::min(std::max(1, 1 - firstSample), width + 1);
    const int last = std::max(std::min(width, m_samples - firstSample), first - 1);
    const Window window{m_values.data(),
                        m_samples,
                        m_lines,
                        chipped.m_values.data(),
                        width,
                        chipped.m_lines,
                        firstSample,
                        line - chipped.m_tackLine,
                        first,
                        last};
    copyWindow(window);

    chipped.m_affine = m_affine;
    chipped.m_validMinimum = m_validMinimum;
    chipped.m_validMaximum = m_validMaximum;
    chipped.m_tackSample += m_tackSample - samp;
    chipped.m_tackLine += m_tackLine - line;
  }


  /**
   * The filled chip's transform is this chip's after the given one, so
   * that each of its pixels keeps the cube position of the place it was
   * resampled from, whatever this chip's transform is.
   */
  void Chip::Extract(Chip &chipped, Affine &transform) const {
    resample(chipped, [&transform](double x, double y, double &xp, double &yp) {
      transform.Compute(x, y);
      xp = transform.TargetX();
      yp = transform.TargetY();
    });
    SetExtractTransform(chipped, transform);
  }


  void Chip::ExtractValues(Chip &chipped, const double forward[2][3]) const {
    // Affine::Compute's own arithmetic, term by term.
    resample(chipped, [forward](double x, double y, double &xp, double &yp) {
      xp = forward[0][0] * x + forward[0][1] * y + forward[0][2];
      yp = forward[1][0] * x + forward[1][1] * y + forward[1][2];
    });
  }


  void Chip::SetExtractTransform(Chip &chipped, const Affine &transform) const {
    chipped.m_validMinimum = m_validMinimum;
    chipped.m_validMaximum = m_validMaximum;
    chipped.m_filename = m_filename;

    Affine composed(TNT::matmult(m_affine.ForwardMatrix(), transform.ForwardMatrix()));
    composed.Compute(0.0, 0.0);
    chipped.m_affine = composed;
    chipped.m_cubeTackSample = composed.TargetX();
    chipped.m_cubeTackLine = composed.TargetY();
    chipped.m_chipSample = chipped.m_tackSample;
    chipped.m_chipLine = chipped.m_tackLine;
    chipped.m_cubeSample = chipped.m_cubeTackSample;
    chipped.m_cubeLine = chipped.m_cubeTackLine;
  }


  template <typename Map>
  void Chip::resample(Chip &chipped, Map map) const {
    double window[4];
    for (int l = 1; l <= chipped.m_lines; l++) {
      for (int s = 1; s <= chipped.m_samples; s++) {
        double x = 0.0;
        double y = 0.0;
        map(double(s - chipped.m_tackSample), double(l - chipped.m_tackLine), x, y);
        const double sample = m_tackSample + x;
        const double line = m_tackLine + y;
        // A window wholly outside the chip is Null, as is a position that is
        // not a number; neither is handed to the interpolator, whose
        // fractions need a position near the chip.
        if (!(sample >= 0.0 && sample < m_samples + 1.0 && line >= 0.0 && line < m_lines + 1.0)) {
          chipped.SetValue(s, l, Null);
          continue;
        }
        const int firstSample = int(std::floor(sample));
        const int firstLine = int(std::floor(line));
        for (int j = 0; j < 2; j++) {
          for (int i = 0; i < 2; i++) {
            const int ws = firstSample + i;
            const int wl = firstLine + j;
            window[j * 2 + i] = (ws < 1 || ws > m_samples || wl < 1 || wl > m_lines)
                                    ? Null
                                    : GetValue(ws, wl);
          }
        }
        chipped.SetValue(s, l, Interpolator::BiLinear(sample, line, window));
      }
    }
  }


  bool Chip::IsValid(double percentage) const {
    const double minimum = m_validMinimum;
    const double maximum = m_validMaximum;
    std::size_t valid = 0;
    for (double value : m_values) {
      valid += (value >= minimum) & (value <= maximum);
    }
    return EnoughValid(valid, m_values.size(), percentage);
  }


  Tavi::Statistics *Chip::Statistics() const {
    Tavi::Statistics *statistics = new Tavi::Statistics();
    statistics->SetValidRange(m_validMinimum, m_validMaximum);
    statistics->AddData(m_values.data(), unsigned(m_values.size()));
    return statistics;
  }


  void Chip::Write(const QString &fileName) const {
    Cube cube;
    cube.setDimensions(m_samples, m_lines, 1);
    cube.create(fileName);
    LineManager line(cube);
    for (int l = 1; l <= m_lines; l++) {
      line.SetLine(l, 1);
      for (int s = 1; s <= m_samples; s++) {
        line[s - 1] = GetValue(s, l);
      }
      cube.write(line);
    }
    cube.close(false);
  }


  std::vector<int> Chip::MovePoints(int startSamp, int startLine, int endSamp, int endLine) {
    int e = (endSamp - startSamp) / 4;
    int f = (endLine - startLine) / 3;
    if (e < 1) e = 1;
    if (f < 1) f = 1;
    return {startSamp + e, startLine + f, endSamp - e, endLine - f};
  }


  /**
   * Two coincident points make a side of no length and no angle to judge:
   * such a triangle is taken as colinear, as it spans no area to solve a
   * transform from.
   */
  bool Chip::PointsColinear(const double x0, const double y0, const double x1, const double y1,
                            const double x2, const double y2, const double tolerance) {
    const double ax = x1 - x0, ay = y1 - y0;
    const double bx = x2 - x1, by = y2 - y1;
    const double cx = x0 - x2, cy = y0 - y2;
    const double a = std::hypot(ax, ay);
    const double b = std::hypot(bx, by);
    const double c = std::hypot(cx, cy);
    if (a == 0.0 || b == 0.0 || c == 0.0) return true;
    const double sine0 = std::fabs(cx * ay - cy * ax) / (c * a);
    const double sine1 = std::fabs(ax * by - ay * bx) / (a * b);
    const double sine2 = std::fabs(bx * cy - by * cx) / (b * c);
    const double smallest = std::min(sine0, std::min(sine1, sine2));
    return std::sin(tolerance * M_PI / 180.0) > smallest;
  }
}
