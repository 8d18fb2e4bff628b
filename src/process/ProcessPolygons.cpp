/*
 * Burns polygons into a pair of cubes, a running mean and the count behind it. SetStatCubes or
 * AppendOutputCube must come first: they register the average as output cube 0 and the count as
 * output cube 1, and build the bricks and boundary the later steps lean on. Each polygon is then
 * checked, closed into a ring, despiked if invalid and clipped to the image. The pixels it covers
 * are gathered as a flat list of sample and line pairs, and one folding rule updates both cubes
 * from that list. EndProcess and Finalize drop the helpers, after which further polygons are
 * refused.
 */
#include "ProcessPolygons.h"

#include <algorithm>
#include <cmath>

#include <geos/geom/Coordinate.h>
#include <geos/geom/CoordinateSequence.h>
#include <geos/geom/CoordinateSequenceFilter.h>
#include <geos/geom/Envelope.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/LinearRing.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/geom/Point.h>
#include <geos/geom/Polygon.h>
#include <geos/geom/prep/PreparedGeometry.h>
#include <geos/geom/prep/PreparedGeometryFactory.h>
#include <geos/util/GEOSException.h>
#include <geos/util/IllegalArgumentException.h>

#include "Application.h"
#include "BoxcarCachingAlgorithm.h"
#include "Brick.h"
#include "Cube.h"
#include "CubeAttributeOutput.h"
#include "FileName.h"
#include "IException.h"
#include "PolygonTools.h"
#include "SpecialPixel.h"
#include "UserInterface.h"

using geos::geom::Coordinate;
using geos::geom::CoordinateSequence;
using geos::geom::Geometry;
using geos::geom::GeometryFactory;
using geos::geom::MultiPolygon;
using geos::geom::Polygon;
using geos::geom::prep::PreparedGeometry;
using geos::geom::prep::PreparedGeometryFactory;

namespace Tavi {
  namespace {
    const GeometryFactory &factory() {
      return PolygonTools::globalFactory();
    }

    // The ring must be closed already, its last point equal to its first, or be empty; GEOS throws
    // an IllegalArgumentException otherwise. The second argument is the list of holes, of which
    // there are none.
    std::unique_ptr<Polygon> polygonOf(std::vector<Coordinate> ring) {
      return factory().createPolygon(factory().createLinearRing(std::move(ring)),
                                     std::vector<std::unique_ptr<geos::geom::LinearRing>>());
    }

    /**
     * Puts a probe's vertices at a pixel: each at the pixel's centre plus its
     * own offset, so that every position is computed exactly as a new
     * geometry's would be.
     */
    class Placing : public geos::geom::CoordinateSequenceFilter {
      public:
        // Keeps only the pointer, so the table must outlive the filter and have one row per vertex
        // of the geometry it is applied to: one for the point, five for the square's closed ring.
        Placing(double x, double y, const double (*offsets)[2]) : m_x(x), m_y(y), m_offsets(offsets) {
        }

        void filter_rw(CoordinateSequence &sequence, std::size_t i) override {
          sequence.setAt(Coordinate(m_x + m_offsets[i][0], m_y + m_offsets[i][1]), i);
        }

        // Never done early, so that every vertex is moved.
        bool isDone() const override {
          return false;
        }

        // Makes GEOS drop the envelope it cached for the probe. Without this the probe would still
        // be tested with the envelope of an earlier pixel.
        bool isGeometryChanged() const override {
          return true;
        }

      private:
        double m_x;
        double m_y;
        const double (*m_offsets)[2];
    };

    const double CentreOffset[1][2] = {{0.0, 0.0}};
    // The fifth row repeats the first, which keeps the ring closed after every move. For pixel (3,
    // 7) the corners run from (2.5, 6.5) to (3.5, 7.5), since pixel centres lie at whole numbers.
    const double SquareOffsets[5][2] = {{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5},
                                        {-0.5, -0.5}};

    /**
     * The pixel test: a point at the pixel's centre, or the pixel's square,
     * made once and moved from pixel to pixel rather than made for each.
     */
    class PixelProbe {
      public:
        // The choice is fixed for the probe's life, because it settles the kind of geometry, the
        // offset table and the test used in hits.
        explicit PixelProbe(bool centre) : m_centre(centre) {
          if (centre) {
            m_probe.reset(factory().createPoint(Coordinate(0.0, 0.0)));
          }
          else {
            std::vector<Coordinate> square;
            for (const auto &offset : SquareOffsets) {
              square.emplace_back(offset[0], offset[1]);
            }
            m_probe = polygonOf(std::move(square));
          }
        }

        bool hits(const PreparedGeometry &target, double x, double y) {
          Placing placing(x, y, m_centre ? CentreOffset : SquareOffsets);
          m_probe->apply_rw(placing);
          // A point on the polygon's very edge is not contained, whereas a square that merely
          // touches the polygon does intersect it.
          return m_centre ? target.contains(m_probe.get()) : target.intersects(m_probe.get());
        }

      private:
        bool m_centre;
        std::unique_ptr<Geometry> m_probe;
    };

    // Being noreturn, it lets closedPolygon end in a catch block without returning a value.
    [[noreturn]] void throwIllegalArgument(const geos::util::IllegalArgumentException &e) {
      throw IException(IException::ProgrammerError,
                       "ERROR! geos exception 1 [" + QString::fromStdString(e.what()) + "]",
                       TAVI_FILEINFO);
    }

    //! Whether an envelope lies within the image's, edges included.
    bool within(const geos::geom::Envelope &envelope, const geos::geom::Envelope &image) {
      return envelope.getMinX() >= image.getMinX() && envelope.getMaxX() <= image.getMaxX() &&
             envelope.getMinY() >= image.getMinY() && envelope.getMaxY() <= image.getMaxY();
    }
  }


  /**
   * The pixels under one polygon's covered pixels, read from both cubes at
   * once: an area of samples x lines x bands per cube, in the bricks' band
   * order, and one brick per cube for writing back a run of a line.
   */
  struct ProcessPolygons::Area {
    std::unique_ptr<Brick> average;
    std::unique_ptr<Brick> count;
    std::unique_ptr<Brick> averageRun;
    std::unique_ptr<Brick> countRun;
  };


  // The one-pixel bricks start out null, which is how checkPolygon knows that no cubes have been
  // set up. The area exists from the start, but its bricks are made on first use.
  ProcessPolygons::ProcessPolygons()
      : m_band(0), m_useCenter(true), m_plainPath(false), m_area(new Area) {
  }


  // Defined here because Area, Brick and the GEOS polygon are only declared in the header, and
  // unique_ptr needs the complete types to delete them.
  ProcessPolygons::~ProcessPolygons() = default;


  void ProcessPolygons::SetIntersectAlgorithm(bool useCenter) {
    m_useCenter = useCenter;
  }


  void ProcessPolygons::usePlainPath(bool plain) {
    m_plainPath = plain;
  }


  void ProcessPolygons::SetStatCubes(const QString &averageFile, const QString &countFile,
                                     CubeAttributeOutput &attribute, int samples, int lines,
                                     int bands) {
    // The order matters: prepareRasterizing and both folding methods take output 0 as the average
    // and output 1 as the count.
    Cube *average = SetOutputCube(averageFile, attribute, samples, lines, bands);
    Cube *count = SetOutputCube(countFile, attribute, samples, lines, bands);
    average->addCachingAlgorithm(new BoxcarCachingAlgorithm);
    count->addCachingAlgorithm(new BoxcarCachingAlgorithm);
    prepareRasterizing(bands);
  }


  void ProcessPolygons::SetStatCubes(const QString &parameter, int samples, int lines,
                                     int bands) {
    UserInterface &ui = Application::GetUserInterface();
    const QString averageFile = ui.GetFileName(parameter, "");
    CubeAttributeOutput &attribute = ui.GetOutputAttribute(parameter);
    const FileName average(averageFile);
    // With path /data and base name mos the count cube is named /data/mos-count; no extension is
    // added here.
    SetStatCubes(averageFile, average.path() + "/" + average.baseName() + "-count", attribute,
                 samples, lines, bands);
  }


  Cube *ProcessPolygons::AppendOutputCube(const QString &averageFile, const QString &countFile) {
    QString countName = countFile;
    if (countName.isEmpty()) {
      const FileName average(averageFile);
      countName = average.path() + "/" + average.baseName() + "-count-." + average.extension();
    }
    // Both cubes stay in unique_ptrs until both are open, so an exception from the second open
    // frees the first and leaves the list of outputs as it was.
    auto average = std::make_unique<Cube>();
    average->open(averageFile, "rw");
    auto count = std::make_unique<Cube>();
    count->open(countName, "rw");
    Cube *averageCube = average.release();
    AddOutputCube(averageCube, true);
    Cube *countCube = count.release();
    AddOutputCube(countCube, true);
    // Image size and band count come from the average cube alone, so the count cube must have the
    // same dimensions.
    prepareRasterizing(averageCube->bandCount());
    return countCube;
  }


  void ProcessPolygons::prepareRasterizing(int bands) {
    const Cube &average = *OutputCubes[0];
    const Cube &count = *OutputCubes[1];
    const double s = average.sampleCount();
    const double l = average.lineCount();
    // The image spans 0 to the sample count and 0 to the line count, so a clipped polygon never
    // reaches past the last pixel number. The first corner is repeated to close the ring.
    m_imageBoundary = polygonOf({Coordinate(0.0, 0.0), Coordinate(0.0, l), Coordinate(s, l),
                                 Coordinate(s, 0.0), Coordinate(0.0, 0.0)});
    m_average = std::make_unique<Brick>(average, 1, 1, bands);
    m_count = std::make_unique<Brick>(count, 1, 1, bands);
  }


  void ProcessPolygons::releaseRasterizing() {
    m_imageBoundary.reset();
    m_average.reset();
    m_count.reset();
    // Replaced by an empty area rather than reset to null, because foldThroughArea dereferences it
    // without a test.
    m_area = std::make_unique<Area>();
  }


  void ProcessPolygons::Rasterize(std::vector<double> &samples, std::vector<double> &lines,
                                  std::vector<double> &values) {
    // Stored ahead of the check, which compares the number of stored values with the bands of the
    // cubes.
    m_values = values;
    checkPolygon(samples.size(), lines.size(), false, "samples", "lines");
    m_samples = samples;
    m_lines = lines;
    FillPolygon(0);
  }


  void ProcessPolygons::Rasterize(std::vector<double> &samples, std::vector<double> &lines,
                                  int &band, double &value) {
    m_band = band;
    m_values.assign(1, value);
    checkPolygon(samples.size(), lines.size(), true, "samples", "lines");
    m_samples = samples;
    m_lines = lines;
    FillPolygon(1);
  }


  // The caller must have set m_values, and m_band for the single-band form, beforehand: nothing is
  // checked here, and fold uses both as array positions.
  void ProcessPolygons::rasterizeChecked(const std::vector<double> &samples,
                                         const std::vector<double> &lines, bool singleBand) {
    if (samples.empty()) {
      return;
    }
    m_samples = samples;
    m_lines = lines;
    FillPolygon(singleBand ? 1 : 0);
  }


  void ProcessPolygons::checkPolygon(size_t firstCount, size_t secondCount, bool singleBand,
                                     const QString &firstName, const QString &secondName) const {
    // Has to be the first test, since the band checks below read the brick.
    if (!m_average) {
      throw IException(IException::ProgrammerError,
                       "Polygons are rasterised into statistics cubes: call SetStatCubes or "
                       "AppendOutputCube first",
                       TAVI_FILEINFO);
    }
    if (firstCount != secondCount) {
      throw IException(IException::UserError,
                       "The polygon has [" + QString::number(firstCount) + "] " + firstName +
                           " but [" + QString::number(secondCount) + "] " + secondName,
                       TAVI_FILEINFO);
    }
    if (firstCount == 0) {
      throw IException(IException::UserError, "The polygon has no point", TAVI_FILEINFO);
    }
    const int bands = m_average->BandDimension();
    if (singleBand && (m_band < 1 || m_band > bands)) {
      throw IException(IException::UserError,
                       "Band [" + QString::number(m_band) + "] is outside the [" +
                           QString::number(bands) + "] bands of the statistics cubes",
                       TAVI_FILEINFO);
    }
    // Fewer values than bands are accepted: with 3 values and 5 bands, fold changes bands 1 to 3
    // and leaves 4 and 5 alone.
    if (!singleBand && int(m_values.size()) > bands) {
      throw IException(IException::UserError,
                       "The polygon carries [" + QString::number(m_values.size()) +
                           "] values, more than the [" + QString::number(bands) +
                           "] bands of the statistics cubes",
                       TAVI_FILEINFO);
    }
  }


  void ProcessPolygons::FillPolygon(int singleBand) {
    try {
      std::unique_ptr<Polygon> polygon = closedPolygon(m_samples, m_lines);

      if (!polygon->isValid()) {
        std::unique_ptr<MultiPolygon> despiked;
        try {
          despiked = PolygonTools::Despike(polygon.get());
        }
        catch (IException &) {
          return;
        }
        if (despiked->getNumGeometries() != 1) {
          return;
        }
        // The piece belongs to the multipolygon, which dies at the end of this block, so the
        // polygon takes over a clone of it.
        polygon.reset(dynamic_cast<Polygon *>(despiked->getGeometryN(0)->clone().release()));
      }

      // coveredPixels only appends, so pixels of the previous polygon would be folded again if
      // they stayed in the list.
      m_covered.clear();
      coveredPixels(*polygon, m_covered);
      if (m_covered.empty()) {
        return;
      }
      if (m_plainPath) {
        foldPlain(m_covered, singleBand != 0);
      }
      else {
        foldThroughArea(m_covered, singleBand != 0);
      }
    }
    catch (geos::util::IllegalArgumentException &e) {
      throwIllegalArgument(e);
    }
    catch (geos::util::GEOSException &e) {
      throw IException(IException::UnclassifiedError,
                       "Unable to rasterize the polygon [" + QString::fromStdString(e.what()) +
                           "]",
                       TAVI_FILEINFO);
    }
  }


  std::unique_ptr<Polygon> ProcessPolygons::closedPolygon(const std::vector<double> &x,
                                                          const std::vector<double> &y) {
    std::vector<Coordinate> ring;
    ring.reserve(x.size() + 1);
    for (size_t i = 0; i < std::min(x.size(), y.size()); i++) {
      ring.emplace_back(x[i], y[i]);
    }
    // A ring without points stays empty, and covers nothing.
    if (!ring.empty()) {
      ring.push_back(ring.front());
    }
    try {
      return polygonOf(std::move(ring));
    }
    catch (geos::util::IllegalArgumentException &e) {
      throwIllegalArgument(e);
    }
  }


  void ProcessPolygons::coveredPixels(const Polygon &polygon, std::vector<int> &pixels) const {
    // A polygon within the image is its own clip: the overlay would give
    // the same point set, and every test below only asks for points.
    const bool inside = !m_plainPath && !polygon.isEmpty() &&
                        within(*polygon.getEnvelopeInternal(),
                               *m_imageBoundary->getEnvelopeInternal());
    std::unique_ptr<Geometry> clipped;
    const Geometry *target = &polygon;
    if (!inside) {
      // This cheaper test spares polygons wholly outside the image the overlay.
      if (!polygon.intersects(m_imageBoundary.get())) {
        return;
      }
      std::unique_ptr<Geometry> overlap(m_imageBoundary->intersection(&polygon));
      clipped = PolygonTools::MakeMultiPolygon(overlap.get());
      target = clipped.get();
    }
    // An empty geometry has no usable envelope, so the loop bounds below would mean nothing.
    if (target->isEmpty()) {
      return;
    }
    // Prepared once because the same target is tested against many pixels. It refers to the target
    // without owning it, so the clipped geometry has to live as long.
    const std::unique_ptr<PreparedGeometry> prepared = PreparedGeometryFactory::prepare(target);
    const geos::geom::Envelope &envelope = *target->getEnvelopeInternal();

    PixelProbe probe(m_useCenter);
    // Rounding outwards catches every pixel whose square can touch the envelope. For x from 2.3 to
    // 4.6 the columns 2 to 5 are tried; the square of column 1 ends at 1.5 and that of column 6
    // starts at 5.5.
    const double xEnd = std::ceil(envelope.getMaxX());
    const double yStart = std::floor(envelope.getMinY());
    const double yEnd = std::ceil(envelope.getMaxY());
    for (double x = std::floor(envelope.getMinX()); x <= xEnd; x++) {
      // Pixels count from 1, but a polygon reaching the image's edge has an envelope starting at
      // 0, and the square of column 0 extends to 0.5 and could be hit.
      if (x == 0.0) {
        continue;
      }
      for (double y = yStart; y <= yEnd; y++) {
        if (y == 0.0) {
          continue;
        }
        if (probe.hits(*prepared, x, y)) {
          // Each pixel is visited once, so a polygon's values enter its mean only once.
          pixels.push_back(int(x + 0.5));
          pixels.push_back(int(y + 0.5));
        }
      }
    }
  }


  // Band k of the pixel lies k * stride elements on: stride is 1 in a one-pixel brick and samples
  // * lines in an area.
  void ProcessPolygons::fold(double *average, double *count, int stride, bool singleBand) const {
    for (size_t v = 0; v < m_values.size(); v++) {
      const size_t k = singleBand ? size_t(m_band - 1) : v;
      double &mean = average[k * stride];
      double &n = count[k * stride];
      const double value = m_values[v];
      if (value >= ValidMinimum) {
        // A special mean holds nothing to average, so the mean starts over and the count returns
        // to 1, whatever it was before.
        if (IsSpecial(mean)) {
          mean = value;
          n = 1.0;
        }
        else {
          n = n + 1.0;
          // The old mean is weighted by the old count. A mean of 4 from 2 values joined by 10
          // gives n = 3 and (10 + 2 * 4) / 3 = 6.
          mean = (value + (n - 1.0) * mean) / n;
        }
      }
      else if (IsNullPixel(mean) || !IsNullPixel(value)) {
        mean = value;
      }
    }
  }


  void ProcessPolygons::foldPlain(const std::vector<int> &pixels, bool singleBand) {
    Cube &average = *OutputCubes[0];
    Cube &count = *OutputCubes[1];
    for (size_t p = 0; p < pixels.size(); p += 2) {
      m_average->SetBasePosition(pixels[p], pixels[p + 1], 1);
      average.read(*m_average);
      m_count->SetBasePosition(pixels[p], pixels[p + 1], 1);
      count.read(*m_count);
      fold(m_average->DoubleData(), m_count->DoubleData(), 1, singleBand);
      average.write(*m_average);
      count.write(*m_count);
    }
  }


  void ProcessPolygons::foldThroughArea(const std::vector<int> &pixels, bool singleBand) {
    // The list must not be empty; FillPolygon returns before this when nothing was covered.
    int firstSample = pixels[0];
    int lastSample = pixels[0];
    int firstLine = pixels[1];
    int lastLine = pixels[1];
    for (size_t p = 0; p < pixels.size(); p += 2) {
      firstSample = std::min(firstSample, pixels[p]);
      lastSample = std::max(lastSample, pixels[p]);
      firstLine = std::min(firstLine, pixels[p + 1]);
      lastLine = std::max(lastLine, pixels[p + 1]);
    }
    const int samples = lastSample - firstSample + 1;
    const int lines = lastLine - firstLine + 1;
    const int bands = m_average->BandDimension();
    Cube &averageCube = *OutputCubes[0];
    Cube &countCube = *OutputCubes[1];

    Area &area = *m_area;
    // Remakes a brick only when its size differs, so successive areas or runs of equal size share
    // one. Its position and contents are left over from the last use and must be set anew.
    auto fit = [&](std::unique_ptr<Brick> &brick, const Cube &cube, int ns, int nl) {
      if (!brick || brick->SampleDimension() != ns || brick->LineDimension() != nl) {
        brick = std::make_unique<Brick>(cube, ns, nl, bands);
      }
    };
    fit(area.average, averageCube, samples, lines);
    fit(area.count, countCube, samples, lines);
    area.average->SetBasePosition(firstSample, firstLine, 1);
    averageCube.read(*area.average);
    area.count->SetBasePosition(firstSample, firstLine, 1);
    countCube.read(*area.count);

    // Which pixels of the area the polygon covered, to write back those only.
    std::vector<unsigned char> covered(size_t(samples) * lines, 0);
    double *average = area.average->DoubleData();
    double *count = area.count->DoubleData();
    const int stride = samples * lines;
    for (size_t p = 0; p < pixels.size(); p += 2) {
      // Offset within the first band. In an area 4 samples wide starting at (10, 20), pixel (12,
      // 21) is at 1 * 4 + 2 = 6.
      const int at = (pixels[p + 1] - firstLine) * samples + (pixels[p] - firstSample);
      covered[size_t(at)] = 1;
      fold(average + at, count + at, stride, singleBand);
    }

    for (int l = 0; l < lines; l++) {
      const unsigned char *row = covered.data() + size_t(l) * samples;
      for (int s = 0; s < samples;) {
        if (!row[s]) {
          s++;
          continue;
        }
        // Extends the run over neighbouring covered pixels. A row 0 1 1 0 1 gives two writes, of 2
        // pixels at s = 1 and of 1 pixel at s = 4.
        int end = s;
        while (end < samples && row[end]) {
          end++;
        }
        const int run = end - s;
        fit(area.averageRun, averageCube, run, 1);
        fit(area.countRun, countCube, run, 1);
        for (int b = 0; b < bands; b++) {
          // In the area the bands lie stride elements apart, but in the run's brick only run
          // elements, so each band is copied on its own.
          const size_t from = size_t(b) * stride + size_t(l) * samples + s;
          std::copy(average + from, average + from + run,
                    area.averageRun->DoubleData() + size_t(b) * run);
          std::copy(count + from, count + from + run,
                    area.countRun->DoubleData() + size_t(b) * run);
        }
        area.averageRun->SetBasePosition(firstSample + s, firstLine + l, 1);
        averageCube.write(*area.averageRun);
        area.countRun->SetBasePosition(firstSample + s, firstLine + l, 1);
        countCube.write(*area.countRun);
        s = end;
      }
    }
  }


  void ProcessPolygons::EndProcess() {
    // The bricks and boundary were built from the output cubes, so they go before the base class
    // ends the process.
    releaseRasterizing();
    Process::EndProcess();
  }


  void ProcessPolygons::Finalize() {
    releaseRasterizing();
    Process::Finalize();
  }
}
