#include "ProjectionFactory.h"

#include <cmath>
#include <mutex>
#include <vector>

#include "Cube.h"
#include "Displacement.h"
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

    //! What sets the triaxial and the ring-plane forms of a new cube apart.
    struct NewCubeForm {
      Creation create;
      double (*trueScaleRadius)(Projection &projection);
      const char *rangeMissing;
      const char *rangeUnusable;
      //! The Mapping keywords rewritten with their units at the end, in order.
      std::vector<std::pair<const char *, const char *>> unitKeywords;
    };

    double trueScaleLocalRadius(Projection &projection) {
      TProjection &triaxial = kindOf<TProjection>(projection, "triaxial");
      return triaxial.LocalRadius(triaxial.TrueScaleLatitude());
    }

    double trueScaleRingRadius(Projection &projection) {
      return kindOf<RingPlaneProjection>(projection, "ring-plane").TrueScaleRingRadius();
    }

    const NewCubeForm triaxialForm = {
        &ProjectionFactory::Create, &trueScaleLocalRadius,
        "Invalid ground range [MinimumLatitude,MaximumLatitude,"
        "MinimumLongitude,MaximumLongitude] missing or invalid",
        "Invalid ground range [MinimumLatitude,MaximumLatitude,"
        "MinimumLongitude,MaximumLongitude] cause invalid computation of image size",
        {{"PixelResolution", "meters/pixel"}, {"Scale", "pixels/degree"},
         {"UpperLeftCornerX", "meters"}, {"UpperLeftCornerY", "meters"},
         {"EquatorialRadius", "meters"}, {"PolarRadius", "meters"}}};

    const NewCubeForm ringPlaneForm = {
        &ProjectionFactory::RingsCreate, &trueScaleRingRadius,
        "Invalid ring range [MinimumRingRadius,MaximumRingRadius,"
        "MinimumRingLongitude,MaximumRingLongitude] missing or invalid",
        "Invalid ring range [MinimumRingRadius,MaximumRingRadius,"
        "MinimumRingLongitude,MaximumRingLongitude] cause invalid computation of image size",
        {{"PixelResolution", "meters/pixel"}, {"Scale", "pixels/degree"},
         {"UpperLeftCornerX", "meters"}, {"UpperLeftCornerY", "meters"}}};

    //! Meters of one degree on the circle of the true-scale radius.
    double degreeLength(double trueScaleRadius) {
      return 2.0 * M_PI * trueScaleRadius / 360.0;
    }

    void replace(PvlGroup &mapping, const QString &name, const QString &value,
                 const QString &unit) {
      mapping.addKeyword(PvlKeyword(name, value, unit), PvlContainer::Replace);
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

    //! Projection x and y of the new cube's outer upper-left corner.
    struct Corner {
      double x;
      double y;
    };

    /**
     * The x/y range snapped outwards to whole pixels: the left and top
     * edges move to the pixel grid unless they lie within 1e-6 of it, and
     * a range narrower than a pixel widens to one.
     */
    Corner snappedSize(Projection &projection, const NewCubeForm &form, double resolution,
                       int &samples, int &lines) {
      if (!projection.HasGroundRange()) {
        throw IException(IException::UnclassifiedError, form.rangeMissing, TAVI_FILEINFO);
      }
      double minX = 0.0;
      double maxX = 0.0;
      double minY = 0.0;
      double maxY = 0.0;
      if (!projection.XYRange(minX, maxX, minY, maxY)) {
        throw IException(IException::UnclassifiedError, form.rangeUnusable, TAVI_FILEINFO);
      }
      auto offGrid = [resolution](double value) {
        const double m = std::fabs(std::fmod(value, resolution));
        return m > 1e-6 && resolution - m > 1e-6;
      };
      if (offGrid(minX)) {
        minX = std::floor(minX / resolution) * resolution;
      }
      if (minX + resolution > maxX) {
        maxX = minX + resolution;
      }
      if (offGrid(maxY)) {
        maxY = std::ceil(maxY / resolution) * resolution;
      }
      if (minY > maxY - resolution) {
        minY = maxY - resolution;
      }
      samples = int((maxX - minX) / resolution + 0.5);
      lines = int((maxY - minY) / resolution + 0.5);
      return {minX, maxY};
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

    std::unique_ptr<Projection> createForNewCube(Pvl &label, int &samples, int &lines,
                                                 bool sizeMatch, const NewCubeForm &form) {
      double trueScaleRadius = 0.0;
      {
        std::unique_ptr<Projection> first = form.create(label, true);
        trueScaleRadius = form.trueScaleRadius(*first);
      }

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
          corner = snappedSize(*projection, form, resolution, samples, lines);
          replace(mapping, "UpperLeftCornerX", toString(corner.x, 14), "");
          replace(mapping, "UpperLeftCornerY", toString(corner.y, 14), "");
        }
        writeUnits(mapping, form);

        projection->SetWorldMapper(std::make_unique<PFPixelMapper>(resolution, corner.x, corner.y));
        projection->SetUpperLeftCorner(Displacement(corner.x, Displacement::Meters),
                                       Displacement(corner.y, Displacement::Meters));
        return projection;
      }
      catch (IException &e) {
        IException error(IException::UnclassifiedError, naming("Unable to create projection", label),
                         TAVI_FILEINFO);
        error.append(collector);
        error.append(e);
        throw error;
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
}
