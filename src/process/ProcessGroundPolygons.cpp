/*
 * Turns latitude and longitude outlines into pixel outlines and lets ProcessPolygons rasterise
 * them into an average and a count cube. SetStatCubes or AppendOutputCube builds the ground map
 * that Convert needs, so one of them must run first. Rasterize stores the values, checks the
 * outline, converts it into the shared m_convertedSamples and m_convertedLines and passes these
 * on. EndProcess and Finalize drop the ground map, after which a new run has to set its cubes
 * again.
 */
#include "ProcessGroundPolygons.h"

#include <algorithm>
#include <cmath>

#include <geos/geom/CoordinateSequence.h>
#include <geos/geom/LineString.h>
#include <geos/geom/MultiPolygon.h>
#include <geos/geom/Polygon.h>

#include "Application.h"
#include "BoxcarCachingAlgorithm.h"
#include "Cube.h"
#include "CubeAttributeInput.h"
#include "CubeAttributeOutput.h"
#include "FileName.h"
#include "IException.h"
#include "PolygonTools.h"
#include "Projection.h"
#include "ProjectionFactory.h"
#include "TProjection.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "UniversalGroundMap.h"
#include "UserInterface.h"

namespace Tavi {
  namespace {
    //! The count cube beside a parameter's average cube: its name + "-count-".
    QString countFileOf(const QString &averageFile) {
      const FileName average(averageFile);
      return average.path() + "/" + average.baseName() + "-count-";
    }

    //! A universal longitude in the map's direction, not yet folded into its domain.
    double longitudeOnMap(const TProjection &map, double longitude) {
      // On a positive west map, 30 becomes -30; placingShift and Convert both use this form, so
      // the shift and the vertices agree.
      return map.IsPositiveEast() ? longitude : -longitude;
    }


    /**
     * The whole turns that bring an outline (universal longitudes that do
     * not jump the 0/360 seam) nearest the middle of the map's longitude
     * range: a polygon at 2 to 8 degrees lies at 362 to 368 on a map of 350
     * to 370.
     */
    double placingShift(const TProjection &map, const std::vector<double> &longitudes,
                        size_t points) {
      double lowest = 0.0;
      double highest = 0.0;
      bool any = false;
      for (size_t i = 0; i < points; i++) {
        const double longitude = longitudeOnMap(map, longitudes[i]);
        // One infinite or NaN longitude would spoil the extremes, and with them the shift of the
        // whole outline, so it is passed over. When none is finite the shift is 0.
        if (!std::isfinite(longitude)) {
          continue;
        }
        lowest = any ? std::min(lowest, longitude) : longitude;
        highest = any ? std::max(highest, longitude) : longitude;
        any = true;
      }
      if (!any) {
        return 0.0;
      }
      // With a map of 350 to 370 and an outline of 2 to 8, the middles are 360 and 5. The
      // difference of 355 is 0.986 turns, rounded to 1, so the shift is 360 and the outline lies
      // at 362 to 368.
      const double middle = (map.MinimumLongitude() + map.MaximumLongitude()) / 2.0;
      return 360.0 * std::round((middle - (lowest + highest) / 2.0) / 360.0);
    }


    //! Whether two consecutive longitudes lie more than half a turn apart.
    bool jumpsTheMeridian(const std::vector<double> &longitudes) {
      for (size_t i = 1; i < longitudes.size(); i++) {
        // From 359 to 1 the difference is 358, so the short way runs through the seam. A step of
        // exactly 180 does not count as a jump.
        if (std::fabs(longitudes[i] - longitudes[i - 1]) > 180.0) {
          return true;
        }
      }
      return false;
    }
  }


  ProcessGroundPolygons::ProcessGroundPolygons() = default;


  ProcessGroundPolygons::~ProcessGroundPolygons() = default;


  // The new map replaces the former one only after the cube has opened, so a failing open leaves
  // m_groundMap as it was.
  void ProcessGroundPolygons::groundMapOf(const QString &cubeName) {
    Cube cube;
    cube.open(cubeName, "r");
    m_groundMap = std::make_unique<UniversalGroundMap>(cube, UniversalGroundMap::PreferCamera);
  }


  void ProcessGroundPolygons::SetStatCubes(const QString &averageFile, const QString &countFile,
                                           CubeAttributeOutput &attribute, QString &cubeName) {
    // Built before the outputs, so a cube whose geometry cannot be used throws before any
    // statistics file is created.
    groundMapOf(cubeName);
    Cube *input = Process::SetInputCube(cubeName, CubeAttributeInput(), 0);
    const int samples = input->sampleCount();
    const int lines = input->lineCount();
    const int bands = input->bandCount();
    // The average cube is set before the count cube, the order in which the other form reads them
    // back from OutputCubes.
    Cube *average = SetOutputCube(averageFile, attribute, samples, lines, bands);
    Cube *count = SetOutputCube(countFile, attribute, samples, lines, bands);
    average->addCachingAlgorithm(new BoxcarCachingAlgorithm);
    count->addCachingAlgorithm(new BoxcarCachingAlgorithm);
    // The input has served its purpose once both outputs exist: it gave them their dimensions and
    // labels. The rasterising works on the outputs alone.
    ClearInputCubes();
    prepareRasterizing(bands);
  }


  void ProcessGroundPolygons::SetStatCubes(const QString &averageFile, const QString &countFile,
                                           CubeAttributeOutput &attribute, Pvl &mapping,
                                           int bands) {
    int samples = 0;
    int lines = 0;
    // The projection object itself is not used further; the call is made for samples and lines,
    // and it writes the upper left corner into the Mapping group. The group is therefore looked up
    // only after this call.
    std::unique_ptr<Projection> sizing =
        ProjectionFactory::CreateForCube(mapping, samples, lines, false);
    ProcessPolygons::SetStatCubes(averageFile, countFile, attribute, samples, lines, bands);
    Cube &average = *OutputCubes[0];
    Cube &count = *OutputCubes[1];
    average.addCachingAlgorithm(new BoxcarCachingAlgorithm);
    count.addCachingAlgorithm(new BoxcarCachingAlgorithm);

    const PvlGroup &map = mapping.findGroup("Mapping", Pvl::Traverse);
    // Both cubes need the group in their labels, and the average cube needs it before the ground
    // map below is built from that cube.
    average.putGroup(map);
    count.putGroup(map);
    // The new cube has no camera, so the projection of its map serves.
    m_groundMap = std::make_unique<UniversalGroundMap>(average, UniversalGroundMap::PreferCamera);
  }


  void ProcessGroundPolygons::SetStatCubes(const QString &parameter, QString &cubeName) {
    UserInterface &ui = Application::GetUserInterface();
    const QString averageFile = ui.GetFileName(parameter, "");
    SetStatCubes(averageFile, countFileOf(averageFile), ui.GetOutputAttribute(parameter),
                 cubeName);
  }


  void ProcessGroundPolygons::SetStatCubes(const QString &parameter, Pvl &mapping, int bands) {
    UserInterface &ui = Application::GetUserInterface();
    const QString averageFile = ui.GetFileName(parameter, "");
    SetStatCubes(averageFile, countFileOf(averageFile), ui.GetOutputAttribute(parameter),
                 mapping, bands);
  }


  void ProcessGroundPolygons::AppendOutputCube(QString &cubeName, const QString &averageFile,
                                               const QString &countFile) {
    groundMapOf(cubeName);
    ProcessPolygons::AppendOutputCube(averageFile, countFile);
  }


  // The results replace those of the previous call. Since refused points are dropped, position i
  // in the results need not belong to vertex i of the input; with lists of unequal length, the
  // surplus is ignored.
  void ProcessGroundPolygons::Convert(std::vector<double> &latitudes,
                                      std::vector<double> &longitudes) {
    if (!m_groundMap) {
      throw IException(IException::ProgrammerError,
                       "Ground polygons are converted through the statistics cubes' ground map: "
                       "call SetStatCubes or AppendOutputCube first",
                       TAVI_FILEINFO);
    }
    m_convertedSamples.clear();
    m_convertedLines.clear();
    const size_t points = std::min(latitudes.size(), longitudes.size());
    TProjection *map = mapOfTheGround();
    const double shift = map ? placingShift(*map, longitudes, points) : 0.0;
    for (size_t i = 0; i < points; i++) {
      // This call does two jobs: it refuses a vertex that cannot be placed, and it leaves the
      // latitude in the map's own terms, which map->Latitude() hands to the second placing below.
      if (!m_groundMap->SetUniversalGround(latitudes[i], longitudes[i])) {
        continue;
      }
      // The map folds each longitude into its domain, which puts a vertex
      // on the far side of the domain's seam 360 degrees away from its
      // neighbours; the whole outline moves by one shift instead.
      if (map && !map->SetGround(map->Latitude(), longitudeOnMap(*map, longitudes[i]) + shift)) {
        continue;
      }
      // On a map, the second placing changed the very projection the ground map converts through,
      // so these calls return the shifted position.
      m_convertedSamples.push_back(m_groundMap->Sample());
      m_convertedLines.push_back(m_groundMap->Line());
    }
  }


  // Null means that Convert takes the ground map's answer unshifted: for a camera, for no
  // projection, for one that is not triaxial and for a map without a ground range, which has no
  // middle to aim at. The projection type is tested before the static_cast, which depends on it.
  // The pointer belongs to the ground map.
  TProjection *ProcessGroundPolygons::mapOfTheGround() const {
    Projection *projection = m_groundMap->projection();
    if (m_groundMap->camera() || !projection ||
        projection->projectionType() != Projection::Triaxial || !projection->HasGroundRange()) {
      return nullptr;
    }
    return static_cast<TProjection *>(projection);
  }


  void ProcessGroundPolygons::Rasterize(std::vector<double> &latitudes,
                                        std::vector<double> &longitudes,
                                        std::vector<double> &values) {
    m_values = values;
    // The lists are checked as the caller gave them, before conversion drops any vertex;
    // rasterizeChecked then takes the converted outline.
    checkPolygon(latitudes.size(), longitudes.size(), false, "latitudes", "longitudes");
    if (!jumpsTheMeridian(longitudes)) {
      Convert(latitudes, longitudes);
      rasterizeChecked(m_convertedSamples, m_convertedLines, false);
      return;
    }

    // Longitude goes in as x and latitude as y; the loop below reads them back in the same way.
    const std::unique_ptr<geos::geom::Polygon> polygon = closedPolygon(longitudes, latitudes);
    std::unique_ptr<geos::geom::MultiPolygon> pieces;
    try {
      pieces = PolygonTools::SplitPolygonOn360(polygon.get());
    }
    catch (IException &) {
      return;
    }

    for (size_t p = 0; p < pieces->getNumGeometries(); p++) {
      const auto *piece = dynamic_cast<const geos::geom::Polygon *>(pieces->getGeometryN(p));
      const geos::geom::CoordinateSequence &outline =
          *piece->getExteriorRing()->getCoordinatesRO();
      std::vector<double> pieceLatitudes;
      std::vector<double> pieceLongitudes;
      // A GEOS ring repeats its first point at the end, and the bound leaves that point out.
      // Written as i + 1 < size, it also holds for an empty ring, where size - 1 would wrap
      // around.
      for (size_t i = 0; i + 1 < outline.size(); i++) {
        pieceLatitudes.push_back(outline.getAt(i).y);
        pieceLongitudes.push_back(outline.getAt(i).x);
      }
      // Each piece gets a shift of its own: on a map of 350 to 370, a piece at 358 to 360 stays
      // and one at 0 to 2 moves to 360 to 362, so the two meet again.
      Convert(pieceLatitudes, pieceLongitudes);
      rasterizeChecked(m_convertedSamples, m_convertedLines, false);
    }
  }


  void ProcessGroundPolygons::Rasterize(std::vector<double> &latitudes,
                                        std::vector<double> &longitudes, int &band,
                                        double &value) {
    m_band = band;
    // The list shrinks to one entry, the value for m_band, and the true passed below marks this
    // single-band case.
    m_values.assign(1, value);
    checkPolygon(latitudes.size(), longitudes.size(), true, "latitudes", "longitudes");
    Convert(latitudes, longitudes);
    rasterizeChecked(m_convertedSamples, m_convertedLines, true);
  }


  void ProcessGroundPolygons::EndProcess() {
    // Without the map, Convert throws until the next SetStatCubes or AppendOutputCube.
    m_groundMap.reset();
    ProcessPolygons::EndProcess();
  }


  void ProcessGroundPolygons::Finalize() {
    m_groundMap.reset();
    ProcessPolygons::Finalize();
  }
}
