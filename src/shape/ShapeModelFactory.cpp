#include "ShapeModelFactory.h"

#include <memory>

#include "Cube.h"
#include "EllipsoidShape.h"
#include "FileName.h"
#include "IException.h"
#include "PlaneShape.h"
#include "Projection.h"
#include "Pvl.h"
#include "Target.h"

namespace Tavi {
  namespace {
    //! The first non-null value of ElevationModel, else of ShapeModel; empty for the sky.
    QString shapeFileText(const Target *target, const PvlGroup &kernels) {
      if (target->isSky()) {
        return QString();
      }
      for (const char *keyword : {"ElevationModel", "ShapeModel"}) {
        if (kernels.hasKeyword(keyword) && !kernels[keyword].isNull(0)) {
          return kernels[keyword][0];
        }
      }
      return QString();
    }

    /*
     * The elevation-model and plate-model shapes are not part of this
     * library yet: a named shape file is probed as far as the choice goes
     * and then refused with the error of the kind it would have become.
     */
    IException notYetBuilt(const char *kind) {
      return IException(IException::ProgrammerError,
                        QString("%1 shapes are not available in this version of the library")
                            .arg(kind),
                        TAVI_FILEINFO);
    }

    ShapeModel *shapeFromFile(const QString &fileText, IException &fileError) {
      fileError.append(IException(notYetBuilt("Plate-model"), IException::UnclassifiedError,
                                  "The given shape model file is not a valid NAIF DSK file. "
                                  "Unable to construct a NAIF DSK shape model.",
                                  TAVI_FILEINFO));
      Cube probe;
      try {
        probe.open(FileName(fileText).expanded(), "r");
      }
      catch (const IException &e) {
        throw IException(e, IException::UnclassifiedError,
                         "The given shape model file is not a valid TAVI DEM. Unable to open as "
                         "an TAVI cube.",
                         TAVI_FILEINFO);
      }
      Projection *projection = nullptr;
      try {
        projection = probe.projection();
      }
      catch (const IException &e) {
        throw IException(e, IException::UnclassifiedError,
                         "The given shape model file is not a valid TAVI DEM cube. It is not "
                         "map-projected.",
                         TAVI_FILEINFO);
      }
      if (projection->IsEquatorialCylindrical()) {
        throw IException(notYetBuilt("Equatorial-cylindrical elevation"),
                         IException::UnclassifiedError,
                         "Unable to construct a DEM shape model from the given "
                         "EquatorialCylindrical projected TAVI cube.",
                         TAVI_FILEINFO);
      }
      throw IException(notYetBuilt("Elevation-model"), IException::UnclassifiedError,
                       "Unable to construct a DEM shape model from the given projected TAVI "
                       "cube file.",
                       TAVI_FILEINFO);
    }
  }

  ShapeModel *ShapeModelFactory::create(Target *target, Pvl &label) {
    const PvlGroup &kernels = label.findGroup("Kernels", Pvl::Traverse);
    const QString fileText = shapeFileText(target, kernels);
    IException failure(IException::ProgrammerError,
                       "Unable to create a shape model from given target and pvl.",
                       TAVI_FILEINFO);
    if (fileText.isEmpty()) {
      try {
        return new EllipsoidShape(target);
      }
      catch (const IException &e) {
        failure.append(IException(e, IException::UnclassifiedError,
                                  "Unable to construct an Ellipsoid shape model.", TAVI_FILEINFO));
        throw failure;
      }
    }
    if (fileText == "RingPlane") {
      try {
        return new PlaneShape(target, label);
      }
      catch (const IException &e) {
        failure.append(IException(e, IException::UnclassifiedError,
                                  "Unable to construct a RingPlane shape model.", TAVI_FILEINFO));
        throw failure;
      }
    }
    IException fileError(IException::IoError,
                         "Invalid shape model file [" + fileText + "] in Kernels group.",
                         TAVI_FILEINFO);
    try {
      return shapeFromFile(fileText, fileError);
    }
    catch (const IException &e) {
      fileError.append(e);
      failure.append(fileError);
      throw failure;
    }
  }
}
