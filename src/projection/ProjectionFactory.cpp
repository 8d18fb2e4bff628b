#include "ProjectionFactory.h"

#include <mutex>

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
        QString message = "Unable to initialize cube projection";
        if (!label.fileName().isEmpty()) {
          message += " from file [" + label.fileName() + "]";
        }
        throw IException(e, IException::UnclassifiedError, message, TAVI_FILEINFO);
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
}
