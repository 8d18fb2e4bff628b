/*
 * Traces the edge of the part of an image that has ground coordinates, turns it into longitude and
 * latitude polygons and stores those as text in a blob. Create attaches a ground map and runs
 * start: WalkPoly follows the edge in pixel positions and converts it to ground, FixPolePoly leads
 * an outline that circles a pole up to that pole, and Fix360Poly cuts the result at the seam.
 * These steps share one ground map that holds the position last set, so ground values must be read
 * right after the call that sets it. Limits and subpixel steps must be set before Create.
 */
#include "ImagePolygon.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include <geos/algorithm/LineIntersector.h>
#include <geos/geom/Coordinate.h>
#include <geos/geom/CoordinateArraySequence.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/LinearRing.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/geom/Polygon.h>
#include <geos/io/WKTReader.h>
#include <geos/io/WKTWriter.h>
#include <geos/util/GEOSException.h>

#include "Cube.h"
#include "CubeFootprintGroundMap.h"
#include "GeometryNesting.h"
#include "IException.h"
#include "OutlinePoints.h"
#include "PolygonTools.h"
#include "SpecialPixel.h"

using geos::geom::Coordinate;

namespace Tavi {
  namespace {
    /**
     * The seam and pole repairs put vertices along the seam at the length of
     * an outline edge that crosses it. Refined at increment 1, such an edge
     * may be a tiny fraction of a degree; they are spaced as the toolbox's
     * seam cuts space theirs (at most 1,800 along 180 degrees).
     */
    constexpr double MinimumSeamSpacing = PolygonTools::SeamSpacing;

    // Exact equality of x and y, without a tolerance. This suffices because walk positions are
    // whole numbers and a seam crossing is a copy of the very doubles kept in the outline.
    bool samePosition(const Coordinate &a, const Coordinate &b) {
      return a.x == b.x && a.y == b.y;
    }

    // Being an IException, an error made here and raised during the walk is caught in start, which
    // may then try again with smaller increments.
    IException programmerError(const char *message) {
      return IException(IException::ProgrammerError, message, TAVI_FILEINFO);
    }
  }

  ImagePolygon::ImagePolygon()
      : Blob("Footprint", "Polygon"), m_cubeGroundMap(), m_groundMap(nullptr), m_projected(false),
        m_cubeStartSamp(1), m_cubeStartLine(1), m_cubeSamps(0), m_cubeLines(0), m_sampinc(1),
        m_lineinc(1), m_emission(180.0), m_incidence(180.0), m_ellipsoid(false),
        m_subpixelAccuracy(50) {
  }

  ImagePolygon::~ImagePolygon() = default;

  // The object keeps ownership. The pointer is null until a Create or ReadData has succeeded, and
  // it dangles once a later one replaces or drops the polygons.
  geos::geom::MultiPolygon *ImagePolygon::Polygons() const {
    return m_polygons.get();
  }

  // Degrees. An angle equal to the limit still passes; SetImage refuses larger ones, and
  // FixPolePoly compares the angles at a pole with the same limit.
  void ImagePolygon::SetEmissionLimit(double emission) {
    m_emission = emission;
  }

  void ImagePolygon::SetIncidenceLimit(double incidence) {
    m_incidence = incidence;
  }

  // The number of halvings FindSubpixel makes between a valid pixel and a position outside. Below
  // 1 the outline stays on whole pixels.
  void ImagePolygon::SetSubpixelSteps(int subpixelSteps) {
    m_subpixelAccuracy = subpixelSteps;
  }

  // Takes effect in initCube, and there just when a corner of the image gives no position and the
  // ground map has a camera.
  void ImagePolygon::UseEllipsoidOnLimb(bool ellipsoid) {
    m_ellipsoid = ellipsoid;
  }

  // After Create this can be less than was asked for: both the retries in start and the loop
  // removal in WalkPoly lower the increments.
  int ImagePolygon::SampleIncrement() const {
    return m_sampinc;
  }

  int ImagePolygon::LineIncrement() const {
    return m_lineinc;
  }

  // The outline as longitude (x) and latitude (y), before the seam cut. The reference is writable,
  // and FixPolePoly and Fix360Poly work on whatever it holds.
  std::vector<Coordinate> &ImagePolygon::outline() {
    return m_points;
  }

  // Attaches a map without walking. The start sample and line and the increments keep their
  // values, and the map is not owned, so it must outlive its use here. A null map counts as not
  // projected.
  void ImagePolygon::useGroundMap(FootprintGroundMap *groundMap, int endSample, int endLine) {
    m_groundMap = groundMap;
    m_projected = groundMap && groundMap->Projected();
    m_cubeSamps = endSample;
    m_cubeLines = endLine;
  }

  void ImagePolygon::Create(Cube &cube, int sampleIncrement, int lineIncrement, int startSample,
                            int startLine, int sampleCount, int lineCount, int band,
                            bool increasePrecision) {
    if (sampleIncrement < 1 || lineIncrement < 1) {
      throw IException(IException::UserError, "Sample and line increments must be 1 or greater",
                       TAVI_FILEINFO);
    }
    // The plain pointer may refer to the map destroyed next, so it is cleared first. If the new
    // map's constructor throws, both are null and nothing dangles.
    m_groundMap = nullptr;
    m_cubeGroundMap.reset();
    m_cubeGroundMap.reset(new CubeFootprintGroundMap(cube, band));
    start(*m_cubeGroundMap, sampleIncrement, lineIncrement, startSample, startLine, sampleCount,
          lineCount, increasePrecision);
  }

  // The caller's map is kept by pointer, not owned. It must outlive this call as well, because
  // validSampleDim and validLineDim query it later.
  void ImagePolygon::Create(FootprintGroundMap &groundMap, int sampleIncrement, int lineIncrement,
                            int startSample, int startLine, int sampleCount, int lineCount,
                            bool increasePrecision) {
    if (sampleIncrement < 1 || lineIncrement < 1) {
      throw IException(IException::UserError, "Sample and line increments must be 1 or greater",
                       TAVI_FILEINFO);
    }
    m_cubeGroundMap.reset();
    start(groundMap, sampleIncrement, lineIncrement, startSample, startLine, sampleCount, lineCount,
          increasePrecision);
  }

  void ImagePolygon::start(FootprintGroundMap &groundMap, int sampleIncrement, int lineIncrement,
                           int startSample, int startLine, int sampleCount, int lineCount,
                           bool increasePrecision) {
    // Results of an earlier run go first: a failed run then leaves no old polygon behind, and the
    // cached border positions are searched again for the new map.
    m_polygons.reset();
    m_leftCoord.reset();
    m_rightCoord.reset();
    m_topCoord.reset();
    m_botCoord.reset();
    m_groundMap = &groundMap;
    m_projected = groundMap.Projected();

    // The elevation model is switched back on however the walk ends.
    struct ElevationModelBack {
      FootprintGroundMap &groundMap;
      // Runs on normal return and during unwinding. An exception that left a destructor while
      // another is in flight would end the program, so a library error is swallowed here.
      ~ElevationModelBack() {
        if (groundMap.HasCamera()) {
          try {
            groundMap.IgnoreElevationModel(false);
          }
          catch (IException &) {
          }
        }
      }
    } elevationModelBack{groundMap};

    // Must come after the guard above is in place, since this is the call that may switch the
    // elevation model off.
    initCube(startSample, startLine, sampleCount, lineCount);

    m_sampinc = sampleIncrement;
    m_lineinc = lineIncrement;
    while (true) {
      m_points.clear();
      try {
        WalkPoly();
        break;
      }
      catch (IException &e) {
        m_points.clear();
        if (increasePrecision) {
          // An increment never falls below 1, the walk's own limit.
          m_sampinc = std::max(1, (2 * m_sampinc) / 3);
          m_lineinc = std::max(1, (2 * m_lineinc) / 3);
          // The retry goes on while at least one increment is above 1. Integer division takes 10
          // to 6, 4, 2 and then 1, so with equal increments of 10 the walks start at 10, 6, 4 and
          // 2, and the search is given up when both reach 1.
          if (m_sampinc > 1 || m_lineinc > 1) {
            continue;
          }
        }
        e.print();
        throw IException(IException::UserError,
                         "Cannot find polygon for image [" + groundMap.ImageName() + "]: " +
                             (increasePrecision ? "Cannot increase precision any further"
                                                : "The increment/step size might be too large"),
                         TAVI_FILEINFO);
      }
    }
    Fix360Poly();
  }

  void ImagePolygon::initCube(int startSample, int startLine, int sampleCount, int lineCount) {
    m_cubeSamps = m_groundMap->ImageSamples();
    m_cubeLines = m_groundMap->ImageLines();
    // The bound is start + count, one beyond the count, as callers have it.
    if (sampleCount != 0) {
      // With start 11 and count 100 in an image of 500 samples the bound is 111; a count reaching
      // past the image is cut to the image size, and a count of 0 means up to the last sample.
      m_cubeSamps = std::min(m_cubeSamps, startSample + sampleCount);
    }
    if (lineCount != 0) {
      m_cubeLines = std::min(m_cubeLines, startLine + lineCount);
    }
    m_cubeStartSamp = startSample;
    m_cubeStartLine = startLine;

    // IsLimb reads the bounds set above, so it cannot move before them. It also moves the ground
    // map's position, and it is skipped altogether unless the ellipsoid was asked for.
    if (m_ellipsoid && IsLimb() && m_groundMap->HasCamera()) {
      try {
        m_groundMap->IgnoreElevationModel(true);
      }
      catch (IException &) {
        throw IException(IException::UserError,
                         "Cannot use an ellipsoid shape model on a limb image without a camera.",
                         TAVI_FILEINFO);
      }
    }
  }

  // Tells whether a position belongs to the footprint and, if so, leaves the ground map on it for
  // the caller to read. A projected image is judged by its pixel and projection alone; the angle
  // limits apply to the other branch.
  bool ImagePolygon::SetImage(double sample, double line) {
    if (m_projected) {
      if (!m_groundMap->HasPixel(sample, line)) {
        return false;
      }
      return m_groundMap->SetImage(sample, line);
    }
    const bool found = m_groundMap->SetImage(sample, line);
    // Angles lie within 0 to 180 degrees, so a limit of 180 or more never
    // refuses one and the angle is not computed.
    if (found && m_groundMap->HasCamera()) {
      // An angle that cannot be computed refuses nothing: the position then keeps the result of
      // the ground map.
      try {
        if (m_emission < 180.0 && m_groundMap->EmissionAngle() > m_emission) {
          return false;
        }
        if (m_incidence < 180.0 && m_groundMap->IncidenceAngle() > m_incidence) {
          return false;
        }
      }
      catch (IException &) {
      }
    }
    return found;
  }

  bool ImagePolygon::SetImage(const Coordinate &position) {
    return SetImage(position.x, position.y);
  }

  // True when at least one corner gives no position. Because the test goes through SetImage, a
  // corner beyond the emission or incidence limit counts as missing too.
  bool ImagePolygon::IsLimb() {
    // All four corners are tried, in this order, whatever the first ones gave.
    const bool upperLeft = SetImage(1, 1);
    const bool upperRight = SetImage(m_cubeSamps, 1);
    const bool lowerRight = SetImage(m_cubeSamps, m_cubeLines);
    const bool lowerLeft = SetImage(1, m_cubeLines);
    return !(upperLeft && upperRight && lowerRight && lowerLeft);
  }

  // Whole numbers are pixel centres, so the bounds lie half a pixel further out: with samples 1 to
  // 100, a sample of 100.5 is inside and 100.6 is not.
  bool ImagePolygon::InsideImage(double sample, double line) const {
    return sample >= m_cubeStartSamp - 0.5 && line > m_cubeStartLine - 0.5 &&
           sample <= m_cubeSamps + 0.5 && line <= m_cubeLines + 0.5;
  }

  bool ImagePolygon::InsideImage(const Coordinate &position) const {
    return InsideImage(position.x, position.y);
  }

  // Pulls a step that overshoots the image back to its border, unless the step began on that
  // border. With start 1 and step -4, a step from 3 to -1 becomes 1, but a step from 1 to -3 stays
  // at -3. Pulled back, the latter would lose its offset from the current point, which
  // FindNextPoint needs to go on turning; left outside, it is simply rejected.
  void ImagePolygon::MoveBackInsideImage(double &sample, double &line, double sampleStep,
                                         double lineStep) const {
    if (sample < m_cubeStartSamp && sampleStep < 0) {
      if (sample - sampleStep == m_cubeStartSamp) {
        return;
      }
      sample = m_cubeStartSamp;
    }
    if (sample > m_cubeSamps && sampleStep > 0) {
      if (sample - sampleStep == m_cubeSamps) {
        return;
      }
      sample = m_cubeSamps;
    }
    if (line < m_cubeStartLine && lineStep < 0) {
      if (line - lineStep == m_cubeStartLine) {
        return;
      }
      line = m_cubeStartLine;
    }
    if (line > m_cubeLines && lineStep > 0) {
      if (std::fabs(line - lineStep - m_cubeLines) < 0.5) {
        return;
      }
      line = m_cubeLines;
    }
  }

  // Scans column by column, each from its top line, at single pixels whatever the increments are.
  // The walk therefore starts at the left of the valid area.
  Coordinate ImagePolygon::FindFirstPoint() {
    for (int sample = m_cubeStartSamp; sample <= m_cubeSamps; ++sample) {
      for (int line = m_cubeStartLine; line <= m_cubeLines; ++line) {
        if (!SetImage(sample, line)) {
          continue;
        }
        // An isolated valid position has no next point and is no start.
        const Coordinate candidate(sample, line);
        const Coordinate next = FindNextPoint(candidate, candidate, 0);
        if (!samePosition(next, candidate)) {
          return candidate;
        }
      }
    }
    throw IException(IException::UserError, "No lat/lon data found for image", TAVI_FILEINFO);
  }

  // Turns round the current point through its eight neighbours, clockwise on an image whose lines
  // grow downward, starting from the previous point. The first valid neighbour found is where the
  // edge goes on, which keeps the outside on the left hand of the walk. Returning the current
  // point itself means there is no next one.
  Coordinate ImagePolygon::FindNextPoint(const Coordinate &current, const Coordinate &previous,
                                         int depth) {
    // Depths 1 to 6 test six neighbours. With the previous point and the one passed over at depth
    // 0, all eight are accounted for.
    if (depth > 6) {
      return current;
    }
    const double dx = previous.x - current.x;
    const double dy = previous.y - current.y;
    const double s = m_sampinc;
    const double l = m_lineinc;

    // No direction to turn from yet, as at the start of a walk. A neighbour off the valid area
    // serves as the previous point; if all are valid, the current point is not on an edge.
    if (dx == 0 && dy == 0) {
      for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
          const Coordinate neighbour(current.x + i * s, current.y + j * l);
          if (!InsideImage(neighbour) || !SetImage(neighbour)) {
            return FindNextPoint(current, neighbour, 0);
          }
        }
      }
      throw programmerError(
          "Unable to create image footprint. Starting point is not on the edge of the image.");
    }

    // Only the signs of dx and dy choose the next neighbour, not their sizes. The turn therefore
    // still works when the previous point was pulled back to a border or moved by FindBestPoint. A
    // previous point straight above (0, -) leads to the upper right one (s, -l).
    double ds = 0;
    double dl = 0;
    if (dx < 0 && dy < 0) {
      dl = -l;
    }
    else if (dx == 0 && dy < 0) {
      ds = s;
      dl = -l;
    }
    else if (dx > 0 && dy < 0) {
      ds = s;
    }
    else if (dx > 0 && dy == 0) {
      ds = s;
      dl = l;
    }
    else if (dx > 0 && dy > 0) {
      dl = l;
    }
    else if (dx == 0 && dy > 0) {
      ds = -s;
      dl = l;
    }
    else if (dx < 0 && dy > 0) {
      ds = -s;
    }
    else if (dx < 0 && dy == 0) {
      ds = -s;
      dl = -l;
    }
    else {
      // The cases above cover every nonzero offset and the zero offset was handled before them, so
      // it takes a coordinate that is not a number to get here.
      throw IException(IException::UnclassifiedError,
                       "Unable to create image footprint. Error walking image.", TAVI_FILEINFO);
    }

    Coordinate candidate(current.x + ds, current.y + dl);
    MoveBackInsideImage(candidate.x, candidate.y, ds, dl);
    // At depth 0 the neighbour is not tested but just becomes the previous point of the next turn.
    // WalkPoly passes depth 1 when it wants the first neighbour tested as well.
    if (depth != 0 && InsideImage(candidate) && SetImage(candidate)) {
      return FindBestPoint(current, candidate, previous);
    }
    return FindNextPoint(current, candidate, depth + 1);
  }

  // The new point is the first valid neighbour and the previous one the neighbour turned to just
  // before it, so the true edge lies between them. If the previous point is (9, 5), the new one
  // (13, 5) and ground begins at sample 11, samples 9 and 10 fail and (11, 5) is taken.
  Coordinate ImagePolygon::FindBestPoint(const Coordinate &current, const Coordinate &newPoint,
                                         const Coordinate &previous) {
    if (m_sampinc == 1 && m_lineinc == 1) {
      return newPoint;
    }
    Coordinate t(previous.x, previous.y);
    // The previous neighbour may lie outside the image; the search begins at the nearest position
    // within it.
    t.x = t.x < m_cubeStartSamp ? m_cubeStartSamp : std::min(double(m_cubeSamps), t.x);
    t.y = t.y < m_cubeStartLine ? m_cubeStartLine : std::min(double(m_cubeLines), t.y);
    const auto toward = [](double from, double to) {
      const double whole = std::trunc(from);
      return from > to ? whole - 1 : from < to ? whole + 1 : whole;
    };
    // Ends at the new point at the latest: each round brings both coordinates one whole pixel
    // closer to it, and it is known to be valid.
    while (!SetImage(t)) {
      t.x = toward(t.x, newPoint.x);
      t.y = toward(t.y, newPoint.y);
    }
    return FixCornerSkip(current, t);
  }

  Coordinate ImagePolygon::FixCornerSkip(const Coordinate &current, const Coordinate &newPoint) {
    if (m_sampinc > m_cubeSamps || m_lineinc > m_cubeLines) {
      return newPoint;
    }
    Coordinate saved(newPoint.x, newPoint.y);
    Coordinate p(newPoint.x, newPoint.y);
    if (p.x > current.x && current.y > p.y) {
      while (p.x >= current.x && SetImage(p)) {
        saved = p;
        p.x -= 1;
      }
    }
    else if (p.x > current.x && p.y > current.y) {
      while (p.y >= current.y && SetImage(p)) {
        saved = p;
        p.y -= 1;
      }
    }
    else if (p.x < current.x && p.y > current.y) {
      while (p.x <= current.x && SetImage(p)) {
        saved = p;
        p.x += 1;
      }
    }
    else if (p.x < current.x && p.y < current.y) {
      while (p.y <= current.y && SetImage(p)) {
        saved = p;
        p.y += 1;
      }
    }
    if (samePosition(saved, current)) {
      return newPoint;
    }
    return saved;
  }

  // Follows the edge until it is back at the first point, refines the points, converts them to
  // longitude and latitude and repairs the outline at a pole. Points stay pixel positions up to
  // FindSubpixel; m_points receives ground coordinates only.
  void ImagePolygon::WalkPoly() {
    const Coordinate first = FindFirstPoint();
    OutlinePoints trail;
    trail.push_back(first);
    Coordinate current = first;
    Coordinate previous = first;
    // The outline the walk ends with: the loop it closed early, or all it walked.
    std::vector<Coordinate> walked;

    do {
      Coordinate candidate = FindNextPoint(current, previous, 0);

      const int nearest = std::min(m_sampinc, m_lineinc);
      // A coarse walk may step past its first point without hitting it, so coming close is enough
      // to close the ring. With increments 4 and 6, a point 3 samples and 2 lines away gives 13,
      // less than 16, and closes. The size test keeps the walk from closing as it sets out.
      if (m_sampinc != 1 && m_lineinc != 1 && m_sampinc < m_cubeSamps && m_lineinc < m_cubeLines &&
          trail.size() > 2 && DistanceSquared(&current, &first) < double(nearest) * nearest) {
        candidate = first;
      }
      else if (m_sampinc > m_cubeSamps || m_lineinc > m_cubeLines) {
        // Steps larger than the image end on its borders, so the walk has few positions to visit.
        // Meeting one of them again counts as having gone round.
        for (const Coordinate &point : trail.points()) {
          if (samePosition(point, candidate)) {
            candidate = first;
            break;
          }
        }
      }

      // A spur one step wide ends here: every neighbour but the one the walk
      // came from lies off the valid area. The walk turns back along the
      // spur's other side and keeps the end, which it would lose by
      // stepping back from it.
      if (samePosition(candidate, current) && !samePosition(previous, current) &&
          InsideImage(previous) && SetImage(previous)) {
        candidate = previous;
      }
      // A dead end: the walk steps back to the earlier point, drops the dead end from the trail
      // and goes on turning from it. Being led to the same dead end again would repeat without
      // end, so that is an error.
      if (samePosition(candidate, current)) {
        const Coordinate duplicate = candidate;
        std::swap(current, previous);
        if (trail.size() <= 2) {
          throw programmerError("Failed to find next point in the image.");
        }
        trail.pop_back();
        candidate = FindNextPoint(current, previous, 1);
        if (samePosition(candidate, current) || samePosition(candidate, duplicate)) {
          throw programmerError("Failed to find next valid point in the image.");
        }
      }

      if ((m_sampinc > 1 || m_lineinc > 1) && trail.size() > 2) {
        // A loop of three points is cut out; a walk of three points keeps
        // its start, which it would otherwise lose with them.
        if (trail.size() > 3 && samePosition(trail[trail.size() - 3], candidate)) {
          // For a trail P, A, B, C with candidate A, just P stays and A is added again below. The
          // increments are lowered because equal steps from A would run round the same loop again;
          // they stay lowered for the rest of the walk.
          trail.shrink(trail.size() - 3);
          current = trail.back();
          if (m_sampinc > 1) {
            --m_sampinc;
          }
          if (m_lineinc > 1) {
            --m_lineinc;
          }
        }
        std::size_t i = 0;
        std::size_t j = 0;
        // A long coarse walk can circle without touching its first point. The stretch between the
        // two equal positions, both included, is already a closed ring and becomes the outline;
        // the points before it are dropped.
        if (trail.size() > 250 && trail.firstRepeat(i, j)) {
          walked.assign(trail.points().begin() + std::ptrdiff_t(i),
                        trail.points().begin() + std::ptrdiff_t(j) + 1);
          break;
        }
      }

      previous = current;
      current = candidate;
      trail.push_back(current);
    } while (!samePosition(current, first));
    std::vector<Coordinate> points = walked.empty() ? trail.points() : std::move(walked);

    // Three distinct positions and the repeated first one are the least that make a ring. The
    // closing test below also counts on it when it reads the point at n - 3.
    if (points.size() < 4) {
      throw programmerError("Failed to find enough points on the image.");
    }

    FindSubpixel(points);

    std::vector<Coordinate> crossings;
    double previousLon = 0.0;
    double previousLat = 0.0;
    m_points.clear();
    for (std::size_t i = 0; i < points.size(); ++i) {
      // Called to move the ground map, so its result is not needed: each point has passed SetImage
      // before, in the walk or in the bisection.
      SetImage(points[i]);
      const double lon = m_groundMap->UniversalLongitude();
      const double lat = m_groundMap->UniversalLatitude();
      // A jump of 180 degrees or more between neighbours means the seam was crossed, as from 359.5
      // to 0.5. The point before the jump is kept unchanged, since FixPolePoly finds it in the
      // outline by exact comparison.
      if (i > 0 && std::fabs(lon - previousLon) >= 180.0) {
        crossings.emplace_back(previousLon, previousLat);
      }
      m_points.emplace_back(lon, lat);
      previousLon = lon;
      previousLat = lat;
    }

    // A walk that ends by cutting its last corner leaves a ring that crosses
    // itself there; its last point but one goes.
    const std::size_t n = m_points.size();
    // Joins the first two and the last two points that differ from the closing one. The last entry
    // of m_points repeats the first, so erasing the one at n - 2 leaves the ring closed.
    std::vector<Coordinate> closure{m_points[0], m_points[1], m_points[n - 3], m_points[n - 2],
                                    m_points[0]};
    try {
      const geos::geom::GeometryFactory &factory = PolygonTools::globalFactory();
      const std::unique_ptr<geos::geom::Polygon> test =
          factory.createPolygon(factory.createLinearRing(std::move(closure)));
      if (!test->isValid()) {
        m_points.erase(m_points.begin() + std::ptrdiff_t(n - 2));
      }
    }
    catch (const geos::util::GEOSException &) {
      m_points.erase(m_points.begin() + std::ptrdiff_t(n - 2));
    }

    FixPolePoly(&crossings);
  }

  // Moves each point from its pixel out to the edge of the valid area, which can lie up to half a
  // pixel beyond the image's border pixels. The first and last point must be equal on entry, and
  // they are again on return.
  void ImagePolygon::FindSubpixel(std::vector<Coordinate> &points) {
    if (m_subpixelAccuracy < 1 || points.size() < 3) {
      return;
    }
    const std::size_t n = points.size();
    const double m = std::max(m_sampinc, m_lineinc);
    // The last edge point towards bad that the bisection finds.
    const auto edge = [this](Coordinate good, Coordinate bad) {
      // The good end is valid throughout and each round halves the distance to the bad one. If the
      // bad end is valid too, the point moves nearly all the way there, so the offset chosen by
      // the caller limits the move.
      for (int i = 0; i < m_subpixelAccuracy; ++i) {
        const Coordinate mid((good.x + bad.x) / 2.0, (good.y + bad.y) / 2.0);
        if (SetImage(mid) && InsideImage(mid)) {
          good = mid;
        }
        else {
          bad = mid;
        }
      }
      return Coordinate(good.x, good.y);
    };
    // Each point moves along the normal of its unrefined neighbours: the
    // first point's, taken last, too, or its corner would be cut off along
    // the slant from its unrefined predecessor to its refined successor.
    // Where the walk turned back at the end of a spur its neighbours are one
    // point and the normal is none: that end becomes the two outer corners
    // of its pixel, the one on the side the walk came along first.
    const std::vector<Coordinate> walked = points;
    std::vector<std::vector<Coordinate>> refined(n - 1);
    Coordinate prev = walked[0];
    // Points 1 to n - 2 in order, then the first; the last repeats the first.
    for (std::size_t step = 1; step <= n - 1; ++step) {
      const std::size_t k = step < n - 1 ? step : 0;
      const Coordinate next = walked[k + 1];
      const Coordinate &good = walked[k];
      if (samePosition(prev, next) && !samePosition(prev, good)) {
        // The vector (tx, ty) points along the spur. For a spur from (10, 5) to (11, 5) at
        // increment 1 it is (2, 0), and the bisections run towards (13, 3) and (13, 7), left-hand
        // side first.
        const double tx = 2.0 * (good.x - prev.x) / m;
        const double ty = 2.0 * (good.y - prev.y) / m;
        refined[k] = {edge(good, Coordinate(good.x + tx + ty, good.y + ty - tx)),
                      edge(good, Coordinate(good.x + tx - ty, good.y + ty + tx))};
      }
      else {
        // The offset is the line between the neighbours turned to the left, divided by the
        // increment. With neighbours (10, 20) and (30, 20) and increment 10 it is (0, -2): two
        // lines up, off the area when walking right.
        refined[k] = {edge(good, Coordinate(good.x + (next.y - prev.y) / m,
                                            good.y + (prev.x - next.x) / m))};
      }
      prev = walked[k];
    }
    points.clear();
    for (const std::vector<Coordinate> &point : refined) {
      points.insert(points.end(), point.begin(), point.end());
    }
    // Repeats the refined first point exactly, as the later steps rely on the ring being closed.
    points.push_back(Coordinate(points[0].x, points[0].y));
  }

  double ImagePolygon::DistanceSquared(const Coordinate *a, const Coordinate *b) {
    return (b->x - a->x) * (b->x - a->x) + (b->y - a->y) * (b->y - a->y);
  }

  // An outline round a pole crosses the seam an odd number of times and is no simple ring in
  // longitude and latitude. At the crossing nearest the pole it gets a detour: along one side of
  // the seam to the pole, across all longitudes there, and back along the other side.
  void ImagePolygon::FixPolePoly(std::vector<Coordinate> *crossings) {
    // Tested against the whole image with its half pixel margin, not against the window chosen in
    // Create.
    const auto poleInImage = [this](double latitude) {
      if (!m_groundMap->SetUniversalGround(latitude, 0.0)) {
        return false;
      }
      const double sample = m_groundMap->Sample();
      const double line = m_groundMap->Line();
      return sample >= 0.5 && line >= 0.5 && sample <= m_groundMap->ImageSamples() + 0.5 &&
             line <= m_groundMap->ImageLines() + 0.5;
    };
    const bool northPole = poleInImage(90.0);
    const bool southPole = poleInImage(-90.0);
    if (northPole && southPole) {
      throw programmerError("Unable to create image footprint because image has both poles");
    }
    // An outline that crosses the seam an even number of times circles no
    // pole, also when a pole lies on it (an image whose edge reaches the
    // pole): it is cut at the seam as it stands.
    if (crossings->empty() || crossings->size() % 2 == 0) {
      return;
    }

    // A pole beyond an angle limit is not part of the valid area, so the outline is not led to it.
    // With both limits at 180 this gives false.
    const auto poleHidden = [this](double latitude) {
      m_groundMap->SetUniversalGround(latitude, 0.0);
      return m_groundMap->HasCamera() && (m_groundMap->EmissionAngle() > m_emission ||
                                          m_groundMap->IncidenceAngle() > m_incidence);
    };
    if (northPole) {
      if (poleHidden(90.0)) {
        return;
      }
    }
    else if (southPole) {
      if (poleHidden(-90.0)) {
        return;
      }
    }

    Coordinate pole(0.0, 90.0);
    if (southPole) {
      pole = Coordinate(0.0, -90.0);
    }
    else if (!northPole) {
      // The outline circles a pole outside the image: the nearer one.
      const Coordinate north(0.0, 90.0);
      const Coordinate south(0.0, -90.0);
      double northDistance = DBL_MAX;
      double southDistance = DBL_MAX;
      for (const Coordinate &point : m_points) {
        northDistance = std::min(northDistance, DistanceSquared(&north, &point));
        southDistance = std::min(southDistance, DistanceSquared(&south, &point));
      }
      pole = northDistance > southDistance ? south : north;
    }

    const Coordinate *closest = nullptr;
    double closestDistance = DBL_MAX;
    for (const Coordinate &crossing : *crossings) {
      Coordinate reduced(crossing.x, crossing.y);
      // Brings a crossing next to the pole's longitude of 0 before measuring. A crossing at
      // (359.5, 80) becomes (-0.5, 80), and its distance to the north pole then depends on
      // latitude almost alone.
      while (reduced.x > 180.0) {
        reduced.x -= 360.0;
      }
      const double distance = DistanceSquared(&reduced, &pole);
      if (distance < closestDistance) {
        closestDistance = distance;
        closest = &crossing;
      }
    }
    if (!closest) {
      throw programmerError("Image contains a pole but did not detect a meridian crossing!");
    }
    const Coordinate crossing = *closest;

    std::vector<Coordinate> repaired;
    repaired.reserve(m_points.size() + 64);
    for (std::size_t i = 0; i < m_points.size(); ++i) {
      const Coordinate &point = m_points[i];
      repaired.emplace_back(point.x, point.y);
      if (!samePosition(point, crossing) || i + 1 == m_points.size()) {
        continue;
      }
      const Coordinate &next = m_points[i + 1];
      // From 359.5 to 0.5 the walk leaves at 360 and comes back at 0; from 0.5 to 359.5 it is the
      // other way round. The detour must begin on the side the crossing point is on, or its first
      // edge would span the whole map.
      const bool upward = next.x - crossing.x > 0;
      const double lonFirst = upward ? 0.0 : 360.0;
      const double lonSecond = upward ? 360.0 : 0.0;

      double dist = DBL_MAX;
      Coordinate shiftedNext(0.0, 0.0);
      Coordinate meridianTop;
      Coordinate meridianBottom;
      // Finds the side on which the next point, moved by 360 degrees, is close to the crossing.
      // For 359.5 to 0.5, round 0 gives -359.5, which is 719 away; round 1 gives 360.5, one degree
      // away, with the meridian at 360.
      for (int k = 0; k < 2 && !(dist <= 180.0); ++k) {
        meridianTop = Coordinate(360.0 * k, 90.0);
        meridianBottom = Coordinate(360.0 * k, -90.0);
        // A longitude of exactly 0 (a vertex on the seam) counts with the
        // positive ones; as neither, it would leave the shifted point at
        // the origin, and the crossing would not be found.
        if (crossing.x >= 0 && next.x >= 0) {
          shiftedNext = Coordinate(next.x - 360.0 + 720.0 * k, next.y);
        }
        else if (crossing.x < 0 && next.x < 0) {
          shiftedNext = Coordinate(next.x + 360.0 - 720.0 * k, next.y);
        }
        dist = std::sqrt(DistanceSquared(&crossing, &shiftedNext));
      }

      geos::algorithm::LineIntersector intersector;
      intersector.computeIntersection(meridianTop, meridianBottom, crossing, shiftedNext);
      if (!intersector.hasIntersection()) {
        throw programmerError("Image contains a pole but could not determine a meridian crossing!");
      }
      const double crossLat = intersector.getIntersection(0).y;

      // The detour's vertices are as far apart as the crossing edge is long, but no closer than
      // the minimum. From latitude 80 to a pole at 90 with a step of 4, they are 84 and 88; the
      // ends are added separately below.
      double step = std::max(dist, MinimumSeamSpacing);
      if (crossLat > pole.y) {
        step = -step;
      }
      std::vector<double> latitudes;
      const double low = std::min(crossLat, pole.y);
      const double high = std::max(crossLat, pole.y);
      for (double lat = crossLat + step; lat > low && lat < high; lat += step) {
        latitudes.push_back(lat);
      }

      repaired.emplace_back(lonFirst, crossLat);
      for (double lat : latitudes) {
        repaired.emplace_back(lonFirst, lat);
      }
      repaired.emplace_back(lonFirst, pole.y);
      repaired.emplace_back(lonSecond, pole.y);
      // The same latitudes in reverse, so that both sides of the seam carry matching vertices.
      for (auto lat = latitudes.rbegin(); lat != latitudes.rend(); ++lat) {
        repaired.emplace_back(lonSecond, *lat);
      }
      repaired.emplace_back(lonSecond, crossLat);
    }
    m_points = std::move(repaired);
  }

  // Works on a copy of the outline, so m_points keeps the uncut ring, and makes the polygons that
  // Polygons returns and WriteInit stores.
  void ImagePolygon::Fix360Poly() {
    geos::geom::CoordinateArraySequence outline(m_points.size());
    for (std::size_t i = 0; i < m_points.size(); ++i) {
      outline.setAt(Coordinate(m_points[i].x, m_points[i].y), i);
    }
    m_polygons = PolygonTools::CutOutlineOn360(
        outline, "Unable to create image footprint (Fix360Poly) due to ", MinimumSeamSpacing);
  }

  // Finds the four positions once and caches them until the next start. Each search needs those
  // before it: right begins from left, and top and bottom are searched from the left one's column
  // on. Left and right are the first and last valid samples of the first line that has any, not
  // the extremes of the whole area.
  void ImagePolygon::calcImageBorderCoordinates() {
    if (!m_groundMap) {
      return;
    }
    if (!m_leftCoord) {
      for (int line = m_cubeStartLine; line <= m_cubeLines && !m_leftCoord; ++line) {
        for (int sample = m_cubeStartSamp; sample <= m_cubeSamps; ++sample) {
          if (SetImage(sample, line)) {
            m_leftCoord.reset(new Coordinate(sample, line));
            break;
          }
        }
      }
    }
    if (m_leftCoord && !m_rightCoord) {
      for (int line = m_cubeStartLine; line <= m_cubeLines && !m_rightCoord; ++line) {
        for (int sample = m_cubeSamps; sample >= m_leftCoord->x; --sample) {
          if (SetImage(sample, line)) {
            m_rightCoord.reset(new Coordinate(sample, line));
            break;
          }
        }
      }
    }
    if (m_leftCoord && m_rightCoord && !m_topCoord) {
      for (int sample = int(m_leftCoord->x); sample <= m_rightCoord->x && !m_topCoord; ++sample) {
        for (int line = 1; line <= m_cubeLines; ++line) {
          if (SetImage(sample, line)) {
            m_topCoord.reset(new Coordinate(sample, line));
            break;
          }
        }
      }
    }
    if (m_leftCoord && m_rightCoord && m_topCoord && !m_botCoord) {
      for (int sample = int(m_leftCoord->x); sample <= m_rightCoord->x && !m_botCoord; ++sample) {
        for (int line = m_groundMap->ImageLines(); line >= m_topCoord->y; --line) {
          if (SetImage(sample, line)) {
            m_botCoord.reset(new Coordinate(sample, line));
            break;
          }
        }
      }
    }
  }

  double ImagePolygon::validSampleDim() {
    calcImageBorderCoordinates();
    // Both ends count: valid samples 3 to 40 give 38. The result is 0 when no valid position was
    // found or no ground map is attached.
    return m_leftCoord && m_rightCoord ? m_rightCoord->x - m_leftCoord->x + 1 : 0.0;
  }

  double ImagePolygon::validLineDim() {
    calcImageBorderCoordinates();
    return m_topCoord && m_botCoord ? m_botCoord->y - m_topCoord->y + 1 : 0.0;
  }

  // The base class fills the buffer and its byte count; the text is then checked and parsed into
  // polygons.
  void ImagePolygon::ReadData(std::istream &is) {
    Blob::ReadData(is);
    // The text ends at the first zero byte, when the data holds one.
    m_text.assign(p_buffer, strnlen(p_buffer, std::size_t(std::max(p_nbytes, qint64(0)))));
    GeometryNesting::checkText(m_text, p_type + " [" + p_blobName + "]");
    // A damaged text must reach callers as the library's own error: they
    // catch those to fall back on other sources of a cube's ground range.
    try {
      const geos::io::WKTReader reader(PolygonTools::globalFactory());
      const std::unique_ptr<geos::geom::Geometry> geometry = reader.read(m_text);
      // The old polygons are replaced only here, after the text was read, so a text that fails to
      // parse leaves them as they were, while m_text already holds the new text.
      m_polygons = PolygonTools::MakeMultiPolygon(geometry.get());
    }
    catch (const geos::util::GEOSException &e) {
      throw IException(IException::IoError,
                       "The " + p_type + " [" + p_blobName + "] is not a readable geometry: " +
                           QString::fromStdString(e.what()),
                       TAVI_FILEINFO);
    }
  }

  // Puts the polygons as WKT into the blob's buffer before it is written. There must be polygons,
  // from Create or ReadData, or the write ends with an error.
  void ImagePolygon::WriteInit() {
    if (!m_polygons) {
      throw IException(IException::ProgrammerError, "Cannot write a NULL polygon!",
                       TAVI_FILEINFO);
    }
    // Trimmed numbers are the shortest that read back to the same doubles.
    geos::io::WKTWriter writer;
    writer.setTrim(true);
    m_text = writer.write(m_polygons.get());
    // The blob writes its buffer as it is: the text without a final zero.
    delete[] p_buffer;
    // Has to come from new[], as the next write releases it with delete[]. The byte count set
    // below must match this size.
    p_buffer = new char[m_text.size()];
    std::memcpy(p_buffer, m_text.data(), m_text.size());
    p_nbytes = int(m_text.size());
  }
}
