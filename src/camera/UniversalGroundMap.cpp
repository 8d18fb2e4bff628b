/*
 * Converts between image positions and ground coordinates through either a camera or a map
 * projection, whichever could be created for the cube. The constructor settles which one is held,
 * and the conversions then branch on whether m_camera is set. A set call moves the held object,
 * and the sample, line, latitude and longitude getters read the result back from it, so they make
 * sense only after a set that succeeded. GroundRange looks for the covered area in the stored
 * footprint first, then asks the camera, or else the projection's mapping and, if allowed, a walk
 * over the image.
 */
#include "UniversalGroundMap.h"

#include <utility>
#include <vector>

#include <geos/geom/CoordinateSequence.h>
#include <geos/geom/Geometry.h>
#include <geos/geom/MultiPolygon.h>

#include "Camera.h"
#include "CameraFactory.h"
#include "Cube.h"
#include "IException.h"
#include "IString.h"
#include "ImagePolygon.h"
#include "Latitude.h"
#include "Longitude.h"
#include "PolygonTools.h"
#include "Projection.h"
#include "ProjectionFactory.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "RingPlaneProjection.h"
#include "ShapeModel.h"
#include "SurfacePoint.h"
#include "TProjection.h"
#include "Target.h"

namespace Tavi {
  namespace {
    //! Lets values past the poles through, as footprints and walks may hold them.
    Latitude universalLatitude(double degrees) {
      return Latitude(degrees, Angle::Degrees, Latitude::PermitPastPole);
    }

    Longitude universalLongitude(double degrees) {
      return Longitude(degrees, Angle::Degrees, Longitude::PositiveEast, Longitude::Domain0To360);
    }

    //! Widens a range, invalid at first, to take in a value.
    template <typename AngleType>
    void widen(AngleType &minimum, AngleType &maximum, const AngleType &value) {
      // Validity is tested before the comparison, so an unset bound is replaced rather than
      // compared. The two tests are independent because the first value must become both bounds:
      // 10, then 5, then 20 gives 5 to 10 and finally 5 to 20.
      if (!minimum.isValid() || minimum > value) {
        minimum = value;
      }
      if (!maximum.isValid() || maximum < value) {
        maximum = value;
      }
    }

    /**
     * The image positions the range estimate of a projected cube visits:
     * three columns, three rows and both diagonals, with steps of a
     * twentieth of the image. Below 20 samples and 20 lines those steps
     * are no pixel at all, and the walk would never end; such small images
     * are walked one pixel at a time instead.
     */
    std::vector<std::pair<double, double>> estimationPositions(int samples, int lines) {
      int s20 = samples / 20;
      int l20 = lines / 20;
      if (s20 == 0 && l20 == 0) {
        s20 = 1;
        l20 = 1;
      }
      // The longer side sets the step and the shorter one gets it scaled as a fraction, which
      // stays above zero even where its own twentieth is 0. An image of 1000 samples by 10 lines
      // has s20 = 50 and l20 = 0, yet lineStep is 10 / 1000 * 50 = 0.5, so the column loop ends.
      double sampleStep = s20;
      double lineStep = double(lines) / double(samples) * s20;
      if (samples < lines) {
        lineStep = l20;
        sampleStep = double(samples) / double(lines) * l20;
      }

      std::vector<std::pair<double, double>> positions;
      for (int k = 0; k < 3; ++k) {
        // For 100 samples the columns lie at 0.5, 50.5 and 100.5: the left edge, the middle and
        // the right edge.
        const double sample = k * (samples / 2) + 0.5;
        for (double line = 0.5; line <= lines; line += lineStep) {
          positions.emplace_back(sample, line);
        }
      }
      for (int k = 0; k < 3; ++k) {
        const double line = k * (lines / 2) + 0.5;
        for (double sample = 0.5; sample <= samples; sample += sampleStep) {
          positions.emplace_back(sample, line);
        }
      }
      double sample = 0.5;
      double line = 0.5;
      for (; sample <= samples && line <= lines; sample += s20, line += l20) {
        positions.emplace_back(sample, line);
      }
      // The second diagonal goes on from the line where the first one stopped.
      for (sample = 0.5; sample <= samples && line >= 0; sample += s20, line -= l20) {
        positions.emplace_back(sample, line);
      }
      return positions;
    }
  }

  // Tries the preferred source, then the other one. Only when both fail is an error raised, and it
  // carries both causes, so the reader sees why the camera and the projection were each refused.
  // Exceptions other than IException are not caught and end the construction at once.
  UniversalGroundMap::UniversalGroundMap(Cube &cube, CameraPriority priority) {
    const CameraPriority other = priority == PreferCamera ? PreferProjection : PreferCamera;
    try {
      create(cube, priority);
    }
    catch (IException &first) {
      try {
        create(cube, other);
      }
      catch (IException &second) {
        m_projection.reset();
        IException failure(IException::UnclassifiedError,
                           "Could not create camera or projection for [" + cube.fileName() + "]",
                           TAVI_FILEINFO);
        failure.append(first);
        failure.append(second);
        throw failure;
      }
    }
  }

  UniversalGroundMap::~UniversalGroundMap() = default;

  // Both pointers are emptied before anything is created, so an attempt that raises leaves nothing
  // half chosen for the next one.
  void UniversalGroundMap::create(Cube &cube, CameraPriority priority) {
    m_camera.reset();
    m_projection.reset();
    if (priority == PreferCamera) {
      m_camera = CameraFactory::Create(cube);
    }
    else {
      m_projection = ProjectionFactory::CreateFromCube(*cube.label());
    }
  }

  // Has no effect on a projection.
  void UniversalGroundMap::SetBand(int band) {
    if (m_camera) {
      m_camera->SetBand(band);
    }
  }

  // A camera can find a ground point that lies outside the image, so that is checked as well.
  // InCube is asked only after a successful set, and only the camera branches may call this, since
  // m_camera is dereferenced.
  bool UniversalGroundMap::inCube(bool found) const {
    return found && m_camera->InCube();
  }

  bool UniversalGroundMap::SetUniversalGround(double latitude, double longitude) {
    if (m_camera) {
      return inCube(m_camera->SetUniversalGround(latitude, longitude));
    }
    // Unlike the camera's answer, this one is not tested against the image bounds.
    return m_projection->SetUniversalGround(latitude, longitude);
  }

  bool UniversalGroundMap::SetGround(Latitude latitude, Longitude longitude) {
    if (m_camera) {
      return inCube(m_camera->SetGround(latitude, longitude));
    }
    return m_projection->SetUniversalGround(latitude.degrees(), longitude.degrees());
  }

  bool UniversalGroundMap::SetGround(const SurfacePoint &point) {
    if (m_camera) {
      return inCube(m_camera->SetGround(point));
    }
    const double longitude = point.GetLongitude().degrees();
    const double latitude = point.GetLatitude().degrees();
    return m_projection->SetUniversalGround(latitude, longitude);
  }

  // Sample and line serve as the projection's world coordinates, which is why Sample and Line read
  // back WorldX and WorldY.
  bool UniversalGroundMap::SetImage(double sample, double line) {
    if (m_camera) {
      return m_camera->SetImage(sample, line);
    }
    return m_projection->SetWorld(sample, line);
  }

  double UniversalGroundMap::Sample() const {
    return m_camera ? m_camera->Sample() : m_projection->WorldX();
  }

  double UniversalGroundMap::Line() const {
    return m_camera ? m_camera->Line() : m_projection->WorldY();
  }

  // For a ring plane projection the value is a ring radius, not an angle, so callers must not
  // assume degrees. The projection type decides the cast: whatever is not a ring plane is treated
  // as a TProjection.
  double UniversalGroundMap::UniversalLatitude() const {
    if (m_camera) {
      return m_camera->UniversalLatitude();
    }
    if (m_projection->projectionType() == Projection::RingPlane) {
      return static_cast<const RingPlaneProjection &>(*m_projection).RingRadius();
    }
    return static_cast<const TProjection &>(*m_projection).UniversalLatitude();
  }

  double UniversalGroundMap::UniversalLongitude() const {
    if (m_camera) {
      return m_camera->UniversalLongitude();
    }
    if (m_projection->projectionType() == Projection::RingPlane) {
      return static_cast<const RingPlaneProjection &>(*m_projection).RingLongitude();
    }
    return static_cast<const TProjection &>(*m_projection).UniversalLongitude();
  }

  double UniversalGroundMap::Resolution() const {
    return m_camera ? m_camera->PixelResolution() : m_projection->Resolution();
  }

  // Returns true only for four valid bounds with each minimum strictly below its maximum, so a
  // range of no width counts as not found. The cube may be null, which rules out the footprint and
  // the estimate.
  bool UniversalGroundMap::GroundRange(Cube *cube, Latitude &minLat, Latitude &maxLat,
                                       Longitude &minLon, Longitude &maxLon,
                                       bool allowEstimation) {
    // Planes and rings are refused before the outputs are touched, so the caller's values remain
    // as they were.
    if ((m_camera && m_camera->target()->shape()->name() == "Plane") ||
        (m_projection && m_projection->projectionType() == Projection::RingPlane)) {
      return false;
    }
    // Invalid bounds mark "nothing found yet", which both widen and the final test rely on.
    minLat = Latitude();
    maxLat = Latitude();
    minLon = Longitude();
    maxLon = Longitude();

    const bool fromFootprint = cube && footprintRange(*cube, minLat, maxLat, minLon, maxLon);
    if (!fromFootprint) {
      if (m_camera) {
        cameraRange(minLat, maxLat, minLon, maxLon);
      }
      else if (!mappingRange(minLat, maxLat, minLon, maxLon) && allowEstimation && cube) {
        estimatedRange(*cube, minLat, maxLat, minLon, maxLon);
      }
    }
    return minLat.isValid() && maxLat.isValid() && minLon.isValid() && maxLon.isValid() &&
           minLat < maxLat && minLon < maxLon;
  }

  bool UniversalGroundMap::footprintRange(Cube &cube, Latitude &minLat, Latitude &maxLat,
                                          Longitude &minLon, Longitude &maxLon) const {
    // A cube without a stored footprint, or with one that cannot be read,
    // leaves the range to the camera or the projection.
    try {
      ImagePolygon footprint;
      cube.read(footprint);
      const std::unique_ptr<geos::geom::MultiPolygon> polygons =
          PolygonTools::MakeMultiPolygon(footprint.Polygons());
      // Only the corners of the bounding box are needed, with x as longitude and y as latitude. If
      // there are none, the bounds stay invalid and false is returned.
      const std::unique_ptr<geos::geom::CoordinateSequence> corners =
          polygons->getEnvelope()->getCoordinates();
      for (std::size_t i = 0; i < corners->getSize(); ++i) {
        const geos::geom::Coordinate &corner = corners->getAt(i);
        widen(minLat, maxLat, universalLatitude(corner.y));
        widen(minLon, maxLon, universalLongitude(corner.x));
      }
    }
    catch (IException &) {
    }
    return minLat.isValid() && maxLat.isValid() && minLon.isValid() && maxLon.isValid();
  }

  void UniversalGroundMap::cameraRange(Latitude &minLat, Latitude &maxLat, Longitude &minLon,
                                       Longitude &maxLon) const {
    // Asks the camera for the same conventions that universalLatitude and universalLongitude
    // assume, because it returns bare numbers that are wrapped with them below.
    PvlGroup mapping("Mapping");
    mapping += PvlKeyword("LatitudeType", "Planetocentric");
    mapping += PvlKeyword("LongitudeDomain", "360");
    mapping += PvlKeyword("LongitudeDirection", "PositiveEast");
    Pvl conventions;
    conventions.addGroup(mapping);
    double minimumLatitude = 0.0;
    double maximumLatitude = 0.0;
    double minimumLongitude = 0.0;
    double maximumLongitude = 0.0;
    m_camera->GroundRange(minimumLatitude, maximumLatitude, minimumLongitude, maximumLongitude,
                          conventions);
    minLat = universalLatitude(minimumLatitude);
    maxLat = universalLatitude(maximumLatitude);
    minLon = universalLongitude(minimumLongitude);
    maxLon = universalLongitude(maximumLongitude);
  }

  bool UniversalGroundMap::mappingRange(Latitude &minLat, Latitude &maxLat, Longitude &minLon,
                                        Longitude &maxLon) const {
    const PvlGroup mapping = m_projection->Mapping();
    // All four keywords are checked before any output is written, so a mapping that lacks one
    // leaves the bounds invalid for the estimate.
    for (const char *name :
         {"MinimumLatitude", "MaximumLatitude", "MinimumLongitude", "MaximumLongitude"}) {
      if (!mapping.hasKeyword(name)) {
        return false;
      }
    }
    auto number = [&mapping](const char *name) { return toDouble(mapping[name][0]); };
    // The mapping is passed along with each number, so that it is read by that group's conventions
    // rather than by fixed ones.
    minLat = Latitude(number("MinimumLatitude"), mapping, Angle::Degrees);
    maxLat = Latitude(number("MaximumLatitude"), mapping, Angle::Degrees);
    minLon = Longitude(number("MinimumLongitude"), mapping, Angle::Degrees);
    maxLon = Longitude(number("MaximumLongitude"), mapping, Angle::Degrees);
    return true;
  }

  // Needs a projection that is not a ring plane, which GroundRange has made sure of before the
  // cast. The walk moves the projection, so a position set earlier is lost.
  void UniversalGroundMap::estimatedRange(const Cube &cube, Latitude &minLat, Latitude &maxLat,
                                          Longitude &minLon, Longitude &maxLon) const {
    const TProjection &projection = static_cast<const TProjection &>(*m_projection);
    for (const auto &[sample, line] : estimationPositions(cube.sampleCount(), cube.lineCount())) {
      // Positions where the projection has no ground are skipped; if none has any, the bounds stay
      // invalid and GroundRange returns false.
      if (m_projection->SetWorld(sample, line)) {
        widen(minLat, maxLat, universalLatitude(projection.UniversalLatitude()));
        widen(minLon, maxLon, universalLongitude(projection.UniversalLongitude()));
      }
    }
  }

  // The map keeps ownership; the pointer is null when a projection is in use.
  Camera *UniversalGroundMap::camera() const {
    return m_camera.get();
  }

  Projection *UniversalGroundMap::projection() const {
    return m_projection.get();
  }
}
