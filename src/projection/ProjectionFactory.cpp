#include "ProjectionFactory.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <mutex>
#include <vector>

#include "Camera.h"
#include "Cube.h"
#include "Displacement.h"
#include "Distance.h"
#include "FileName.h"
#include "IException.h"
#include "IString.h"
#include "PFPixelMapper.h"
#include "Plugin.h"
#include "Projection.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "RingPlaneProjection.h"
#include "TProjection.h"

namespace Tavi {
  namespace {
    //! What a projection plug-in exports for each of its projections.
    using ProjectionCreator = Projection *(*)(Pvl &label, bool allowDefaults);
    using Creation = std::unique_ptr<Projection> (*)(Pvl &label, bool allowDefaults);

    /**
     * The projection registry of the process. It is filled by the first
     * creation that finds a registry file and never read again; while no
     * registry file exists, every creation looks again.
     */
    struct ProjectionRegistry {
      std::mutex mutex;
      Plugin plugin;

      void readFilesOnce() {
        std::lock_guard<std::mutex> lock(mutex);
        // A registry file that fails to read has still given its name, so
        // it is not read again: later creations use what was read.
        if (plugin.fileName().isEmpty()) {
          for (const FileName &file : Plugin::registryFiles("Projection.plugin")) {
            plugin.read(file.expanded());
          }
        }
      }

      ProjectionCreator creator(const QString &name) {
        std::lock_guard<std::mutex> lock(mutex);
        try {
          return reinterpret_cast<ProjectionCreator>(plugin.GetPlugin(name));
        }
        catch (IException &e) {
          throw IException(e, IException::UnclassifiedError,
                           "Unsupported projection, unable to find plugin for [" + name + "]",
                           TAVI_FILEINFO);
        }
      }
    };

    ProjectionRegistry &registry() {
      static ProjectionRegistry theRegistry;
      return theRegistry;
    }

    std::unique_ptr<Projection> createByName(Pvl &label, bool allowDefaults) {
      // Reading the registry files comes first, and its errors pass unchanged.
      registry().readFilesOnce();
      try {
        const QString name = label.findGroup("Mapping", Pvl::Traverse)["ProjectionName"][0];
        ProjectionCreator creator = registry().creator(name);
        std::unique_ptr<Projection> projection(creator(label, allowDefaults));
        if (!projection) {
          throw IException(IException::ProgrammerError,
                           "The plugin for projection [" + name + "] made no projection",
                           TAVI_FILEINFO);
        }
        return projection;
      }
      catch (IException &e) {
        throw IException(e, IException::IoError,
                         "Unable to initialize Projection information from group [Mapping]",
                         TAVI_FILEINFO);
      }
    }

    //! A message naming the label's file, when the label was read from one.
    QString naming(QString message, const Pvl &label) {
      if (!label.fileName().isEmpty()) {
        message += " from file [" + label.fileName() + "]";
      }
      return message;
    }

    //! The projection as the kind a creation form needs.
    template <typename Kind>
    Kind &kindOf(Projection &projection, const char *kind) {
      Kind *cast = dynamic_cast<Kind *>(&projection);
      if (!cast) {
        throw IException(IException::ProgrammerError,
                         "The projection [" + projection.Name() + "] is not a " + kind +
                             " projection",
                         TAVI_FILEINFO);
      }
      return *cast;
    }

    std::unique_ptr<Projection> createForExistingCube(Pvl &label, Creation create) {
      try {
        const PvlGroup &mapping = label.findGroup("Mapping", Pvl::Traverse);
        const double resolution = toDouble(mapping["PixelResolution"][0]);
        const double upperLeftX = toDouble(mapping["UpperLeftCornerX"][0]);
        const double upperLeftY = toDouble(mapping["UpperLeftCornerY"][0]);

        std::unique_ptr<Projection> projection = create(label, true);
        projection->SetWorldMapper(
            std::make_unique<PFPixelMapper>(resolution, upperLeftX, upperLeftY));
        projection->SetUpperLeftCorner(Displacement(upperLeftX, Displacement::Meters),
                                       Displacement(upperLeftY, Displacement::Meters));
        return projection;
      }
      catch (IException &e) {
        throw IException(e, IException::UnclassifiedError,
                         naming("Unable to initialize cube projection", label), TAVI_FILEINFO);
      }
    }

    /**
     * Takes the camera's current ground point into the projection; true when
     * the projection accepts it.
     */
    using CameraPointTaker = bool (*)(Projection &projection, Camera &camera);

    //! What sets the triaxial and the ring-plane forms of a new cube apart.
    struct NewCubeForm {
      Creation create;
      double (*trueScaleRadius)(Projection &projection);
      const char *rangeMissing;
      const char *rangeUnusable;
      //! The Mapping keywords rewritten with their units at the end, in order.
      std::vector<std::pair<const char *, const char *>> unitKeywords;
      CameraPointTaker takeCameraPoint;
      //! Whether a camera's cube reports an unreadable PixelResolution beside a Scale failure.
      bool cameraReportsResolutionFailure;
      //! Whether a pole that the image shows enters a camera's range.
      bool cameraTakesPoles;
    };

    double trueScaleLocalRadius(Projection &projection) {
      TProjection &triaxial = kindOf<TProjection>(projection, "triaxial");
      return triaxial.LocalRadius(triaxial.TrueScaleLatitude());
    }

    double trueScaleRingRadius(Projection &projection) {
      return kindOf<RingPlaneProjection>(projection, "ring-plane").TrueScaleRingRadius();
    }

    bool takeGroundPoint(Projection &projection, Camera &camera) {
      projection.SetUniversalGround(camera.UniversalLatitude(), camera.UniversalLongitude());
      return projection.IsGood();
    }

    //! A ring plane's point is the camera's radius, in metres, at its longitude.
    bool takeRingPoint(Projection &projection, Camera &camera) {
      projection.SetGround(camera.LocalRadius().meters(), camera.UniversalLongitude());
      return projection.IsGood();
    }

    const NewCubeForm triaxialForm = {
        &ProjectionFactory::Create, &trueScaleLocalRadius,
        "Invalid ground range [MinimumLatitude,MaximumLatitude,"
        "MinimumLongitude,MaximumLongitude] missing or invalid",
        "Invalid ground range [MinimumLatitude,MaximumLatitude,"
        "MinimumLongitude,MaximumLongitude] cause invalid computation of image size",
        {{"PixelResolution", "meters/pixel"}, {"Scale", "pixels/degree"},
         {"UpperLeftCornerX", "meters"}, {"UpperLeftCornerY", "meters"},
         {"EquatorialRadius", "meters"}, {"PolarRadius", "meters"}},
        &takeGroundPoint, false, true};

    const NewCubeForm ringPlaneForm = {
        &ProjectionFactory::RingsCreate, &trueScaleRingRadius,
        "Invalid ring range [MinimumRingRadius,MaximumRingRadius,"
        "MinimumRingLongitude,MaximumRingLongitude] missing or invalid",
        "Invalid ring range [MinimumRingRadius,MaximumRingRadius,"
        "MinimumRingLongitude,MaximumRingLongitude] cause invalid computation of image size",
        {{"PixelResolution", "meters/pixel"}, {"Scale", "pixels/degree"},
         {"UpperLeftCornerX", "meters"}, {"UpperLeftCornerY", "meters"}},
        &takeRingPoint, true, false};

    //! Meters of one degree on the circle of the true-scale radius.
    double degreeLength(double trueScaleRadius) {
      return 2.0 * M_PI * trueScaleRadius / 360.0;
    }

    void replace(PvlGroup &mapping, const QString &name, const QString &value,
                 const QString &unit) {
      mapping.addKeyword(PvlKeyword(name, value, unit), PvlContainer::Replace);
    }

    //! The true-scale radius of a first projection made from the label, which is then dropped.
    double trueScaleRadiusOf(Pvl &label, const NewCubeForm &form) {
      std::unique_ptr<Projection> first = form.create(label, true);
      return form.trueScaleRadius(*first);
    }

    /**
     * Resolution from PixelResolution, or else from Scale; the PixelResolution
     * failure goes to the collector, so that a failure of both shows both.
     */
    double readResolution(PvlGroup &mapping, double trueScaleRadius, IException &collector) {
      const double degree = degreeLength(trueScaleRadius);
      double resolution = 0.0;
      double scale = 0.0;
      try {
        resolution = toDouble(mapping["PixelResolution"][0]);
        scale = degree / resolution;
      }
      catch (IException &e) {
        collector.append(e);
        scale = toDouble(mapping["Scale"][0]);
        resolution = degree / scale;
      }
      replace(mapping, "PixelResolution", toString(resolution, 14), "meters/pixel");
      replace(mapping, "Scale", toString(scale, 14), "pixels/degree");
      return resolution;
    }

    //! An x/y range; it starts empty, with its minima above its maxima.
    struct MapRange {
      double minX = DBL_MAX;
      double maxX = -DBL_MAX;
      double minY = DBL_MAX;
      double maxY = -DBL_MAX;

      void take(const Projection &projection) {
        minX = std::min(minX, projection.XCoord());
        maxX = std::max(maxX, projection.XCoord());
        minY = std::min(minY, projection.YCoord());
        maxY = std::max(maxY, projection.YCoord());
      }

      bool empty() const {
        return minX > maxX;
      }
    };

    //! Projection x and y of the new cube's outer upper-left corner.
    struct Corner {
      double x;
      double y;
    };

    //! The x/y range of a template's ground range.
    MapRange groundRangeOf(Projection &projection, const NewCubeForm &form) {
      if (!projection.HasGroundRange()) {
        throw IException(IException::UnclassifiedError, form.rangeMissing, TAVI_FILEINFO);
      }
      MapRange range;
      if (!projection.XYRange(range.minX, range.maxX, range.minY, range.maxY)) {
        throw IException(IException::UnclassifiedError, form.rangeUnusable, TAVI_FILEINFO);
      }
      return range;
    }

    /**
     * Whole pixels over an extent. A resolution of zero, below zero or far
     * finer than the extent would give a count that no int holds; that is
     * refused rather than converted.
     */
    int pixelsOver(double extent, double resolution, const char *what) {
      const double count = extent / resolution + 0.5;
      if (!(count >= 1.0 && count < 2147483648.0)) {
        throw IException(IException::UnclassifiedError,
                         QString("A new map cube cannot hold [") + toString(extent) +
                             "] meters of " + what + " at [" + toString(resolution) +
                             "] meters per pixel",
                         TAVI_FILEINFO);
      }
      return int(count);
    }

    /**
     * The x/y range snapped outwards to whole pixels: the left and top
     * edges move to the pixel grid unless they lie within 1e-6 of it, and
     * a range narrower than a pixel widens to one.
     */
    Corner placeOnGrid(MapRange range, double resolution, int &samples, int &lines) {
      auto offGrid = [resolution](double value) {
        const double m = std::fabs(std::fmod(value, resolution));
        return m > 1e-6 && resolution - m > 1e-6;
      };
      if (offGrid(range.minX)) {
        range.minX = std::floor(range.minX / resolution) * resolution;
      }
      if (range.minX + resolution > range.maxX) {
        range.maxX = range.minX + resolution;
      }
      if (offGrid(range.maxY)) {
        range.maxY = std::ceil(range.maxY / resolution) * resolution;
      }
      if (range.minY > range.maxY - resolution) {
        range.minY = range.maxY - resolution;
      }
      samples = pixelsOver(range.maxX - range.minX, resolution, "width");
      lines = pixelsOver(range.maxY - range.minY, resolution, "height");
      return {range.minX, range.maxY};
    }

    void writeCorner(PvlGroup &mapping, const Corner &corner) {
      replace(mapping, "UpperLeftCornerX", toString(corner.x, 14), "");
      replace(mapping, "UpperLeftCornerY", toString(corner.y, 14), "");
    }

    //! The cube's own size and corner, from a whole cube label.
    Corner cubeSize(Pvl &label, const PvlGroup &mapping, int &samples, int &lines) {
      const PvlGroup &dimensions = label.findGroup("Dimensions", Pvl::Traverse);
      samples = toInt(dimensions["Samples"][0]);
      lines = toInt(dimensions["Lines"][0]);
      return {toDouble(mapping["UpperLeftCornerX"][0]), toDouble(mapping["UpperLeftCornerY"][0])};
    }

    /**
     * Each keyword keeps the text of its first value and gets its unit. A
     * missing radius is worth its own word: a template that names only its
     * target gives a projection, which finds the radii itself, but the new
     * cube's label must hold them.
     */
    void writeUnits(PvlGroup &mapping, const NewCubeForm &form) {
      for (const auto &keyword : form.unitKeywords) {
        const QString name = keyword.first;
        try {
          replace(mapping, name, mapping[name][0], keyword.second);
        }
        catch (IException &e) {
          if (name != "EquatorialRadius" && name != "PolarRadius") {
            throw;
          }
          throw IException(e, IException::UnclassifiedError,
                           "The Mapping group of a new map cube must hold its target's radii, "
                           "but it has no [" + name + "]; complete a map template that names "
                           "only its TargetName with TProjection::TargetRadii first",
                           TAVI_FILEINFO);
        }
      }
    }

    //! The units, then the pixel mapper of the resolution and corner.
    void completeNewCube(Projection &projection, PvlGroup &mapping, const NewCubeForm &form,
                         double resolution, const Corner &corner) {
      writeUnits(mapping, form);
      projection.SetWorldMapper(std::make_unique<PFPixelMapper>(resolution, corner.x, corner.y));
      projection.SetUpperLeftCorner(Displacement(corner.x, Displacement::Meters),
                                    Displacement(corner.y, Displacement::Meters));
    }

    //! One error over whatever went wrong, with the collected lookups first.
    IException unableToCreate(const Pvl &label, const IException &collector,
                              const IException &cause) {
      IException error(IException::UnclassifiedError, naming("Unable to create projection", label),
                       TAVI_FILEINFO);
      error.append(collector);
      error.append(cause);
      return error;
    }

    std::unique_ptr<Projection> createForNewCube(Pvl &label, int &samples, int &lines,
                                                 bool sizeMatch, const NewCubeForm &form) {
      const double trueScaleRadius = trueScaleRadiusOf(label, form);
      IException collector;
      try {
        PvlGroup &mapping = label.findGroup("Mapping", Pvl::Traverse);
        const double resolution = readResolution(mapping, trueScaleRadius, collector);

        const bool keepCubeSize = sizeMatch && label.hasObject("TaviCube");
        Corner corner = {0.0, 0.0};
        if (keepCubeSize) {
          corner = cubeSize(label, mapping, samples, lines);
        }
        std::unique_ptr<Projection> projection = form.create(label, true);
        if (!keepCubeSize) {
          corner = placeOnGrid(groundRangeOf(*projection, form), resolution, samples, lines);
          writeCorner(mapping, corner);
        }
        completeNewCube(*projection, mapping, form, resolution, corner);
        return projection;
      }
      catch (IException &e) {
        throw unableToCreate(label, collector, e);
      }
    }

    //! Takes in an image position's ground point, if the camera finds one the projection accepts.
    bool takeImagePoint(Camera &camera, Projection &projection, const NewCubeForm &form,
                        double sample, double line, MapRange &range) {
      if (camera.SetImage(sample, line) && form.takeCameraPoint(projection, camera)) {
        range.take(projection);
        return true;
      }
      return false;
    }

    /**
     * The edges of the current band's image over pixel corners: the first
     * and last corner rows whole, and on each row between them the first
     * accepted corner from the left and the first from the right. Where the
     * image sees the target everywhere that costs 2S + 2L camera
     * evaluations; rows off the target cost one a corner and add nothing.
     */
    void walkImageEdges(Camera &camera, Projection &projection, const NewCubeForm &form,
                        MapRange &range) {
      const int samples = camera.Samples();
      const int lines = camera.Lines();
      for (int i = 0; i <= lines; i++) {
        const double line = i + 0.5;
        if (i == 0 || i == lines) {
          for (int j = 0; j <= samples; j++) {
            takeImagePoint(camera, projection, form, j + 0.5, line, range);
          }
          continue;
        }
        int left = 0;
        while (left <= samples &&
               !takeImagePoint(camera, projection, form, left + 0.5, line, range)) {
          left++;
        }
        // Nothing from the left, or only the last corner: the right has nothing more.
        if (left >= samples) {
          continue;
        }
        for (int right = samples; right >= 0; right--) {
          if (takeImagePoint(camera, projection, form, right + 0.5, line, range)) {
            break;
          }
        }
      }
    }

    //! A pole inside the image lies off its edges, so it is looked for on its own.
    void takePole(Camera &camera, Projection &projection, const NewCubeForm &form,
                  double latitude, MapRange &range) {
      if (!camera.SetUniversalGround(latitude, 0.0)) {
        return;
      }
      const bool inside = camera.Sample() >= 0.5 && camera.Sample() <= camera.Samples() + 0.5 &&
                          camera.Line() >= 0.5 && camera.Line() <= camera.Lines() + 0.5;
      if (inside && form.takeCameraPoint(projection, camera)) {
        range.take(projection);
      }
    }

    //! The x/y range of what the image shows in every band of its own geometry.
    MapRange imageRangeOf(Camera &camera, Projection &projection, const NewCubeForm &form) {
      MapRange range;
      const int bands = camera.IsBandIndependent() ? 1 : camera.Bands();
      for (int band = 1; band <= bands; band++) {
        camera.SetBand(band);
        walkImageEdges(camera, projection, form, range);
        if (form.cameraTakesPoles) {
          takePole(camera, projection, form, 90.0, range);
          takePole(camera, projection, form, -90.0, range);
        }
      }
      if (range.empty()) {
        throw IException(IException::UnclassifiedError,
                         "No edge of the image shows a ground point that the projection "
                         "accepts, so the image gives no map range",
                         TAVI_FILEINFO);
      }
      return range;
    }

    std::unique_ptr<Projection> createForCameraCube(Pvl &label, int &samples, int &lines,
                                                    Camera &camera, const NewCubeForm &form) {
      const double trueScaleRadius = trueScaleRadiusOf(label, form);
      IException collector;
      IException unreported;
      try {
        PvlGroup &mapping = label.findGroup("Mapping", Pvl::Traverse);
        const double resolution = readResolution(
            mapping, trueScaleRadius, form.cameraReportsResolutionFailure ? collector : unreported);
        std::unique_ptr<Projection> projection = form.create(label, true);
        const Corner corner =
            placeOnGrid(imageRangeOf(camera, *projection, form), resolution, samples, lines);
        writeCorner(mapping, corner);
        completeNewCube(*projection, mapping, form, resolution, corner);
        return projection;
      }
      catch (IException &e) {
        throw unableToCreate(label, collector, e);
      }
    }

    //! Cubes make their projections through this factory.
    const bool cubesUseThisFactory = [] {
      Cube::setProjectionMaker([](Pvl &label) {
        return std::shared_ptr<Projection>(ProjectionFactory::CreateFromCube(label));
      });
      return true;
    }();
  }

  std::unique_ptr<Projection> ProjectionFactory::Create(Pvl &label, bool allowDefaults) {
    return createByName(label, allowDefaults);
  }

  std::unique_ptr<Projection> ProjectionFactory::RingsCreate(Pvl &label, bool allowDefaults) {
    return createByName(label, allowDefaults);
  }

  std::unique_ptr<Projection> ProjectionFactory::CreateFromCube(Pvl &label) {
    return createForExistingCube(label, &ProjectionFactory::Create);
  }

  std::unique_ptr<Projection> ProjectionFactory::CreateFromCube(Cube &cube) {
    return CreateFromCube(*cube.label());
  }

  std::unique_ptr<Projection> ProjectionFactory::RingsCreateFromCube(Pvl &label) {
    return createForExistingCube(label, &ProjectionFactory::RingsCreate);
  }

  std::unique_ptr<Projection> ProjectionFactory::RingsCreateFromCube(Cube &cube) {
    return RingsCreateFromCube(*cube.label());
  }

  std::unique_ptr<Projection> ProjectionFactory::CreateForCube(Pvl &label, int &samples,
                                                               int &lines, bool sizeMatch) {
    return createForNewCube(label, samples, lines, sizeMatch, triaxialForm);
  }

  std::unique_ptr<Projection> ProjectionFactory::RingsCreateForCube(Pvl &label, int &samples,
                                                                    int &lines, bool sizeMatch) {
    return createForNewCube(label, samples, lines, sizeMatch, ringPlaneForm);
  }

  std::unique_ptr<Projection> ProjectionFactory::CreateForCube(Pvl &label, int &samples,
                                                               int &lines, Camera &camera) {
    return createForCameraCube(label, samples, lines, camera, triaxialForm);
  }

  std::unique_ptr<Projection> ProjectionFactory::RingsCreateForCube(Pvl &label, int &samples,
                                                                    int &lines, Camera &camera) {
    return createForCameraCube(label, samples, lines, camera, ringPlaneForm);
  }
}
