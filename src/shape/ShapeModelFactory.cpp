/*
 * Picks the shape model for a target from two keywords of the label's Kernels group. Without a
 * usable value the result is an ellipsoid, the value RingPlane gives a plane, and other text is
 * tried as a plate model and then as a projected cube. Each attempt is a constructor call whose
 * IException means that this kind does not fit. The messages are collected in nested errors, and
 * the outermost one is thrown when nothing could be built.
 */
#include "ShapeModelFactory.h"

#include <memory>

#include "Cube.h"
#include "DemShape.h"
#include "EllipsoidShape.h"
#include "EquatorialCylindricalShape.h"
#include "FileName.h"
#include "IException.h"
#include "NaifDskShape.h"
#include "PlaneShape.h"
#include "Projection.h"
#include "Pvl.h"
#include "Target.h"

namespace Tavi {
  namespace {
    //! The first non-null value of ElevationModel, else of ShapeModel; empty for the sky.
    QString shapeFileText(const Target *target, const PvlGroup &kernels) {
      // The sky has no surface file, so its keywords are not even looked at. The target is
      // dereferenced here and must not be null.
      if (target->isSky()) {
        return QString();
      }
      // ElevationModel wins when both have a value. The order has to match the one NaifDskShape
      // uses, because that class reads the label again instead of taking this text.
      for (const char *keyword : {"ElevationModel", "ShapeModel"}) {
        if (kernels.hasKeyword(keyword) && !kernels[keyword].isNull(0)) {
          return kernels[keyword][0];
        }
      }
      return QString();
    }

    //! Wraps a failure of one kind of shape under the message of that kind.
    IException failedKind(const IException &cause, const char *message) {
      return IException(cause, IException::UnclassifiedError, message, TAVI_FILEINFO);
    }

    /*
     * A file is tried as a plate model first; a file that is none is then
     * opened as a cube only to see whether it is map-projected and how, and
     * the elevation shape chosen opens it again for itself.
     */
    ShapeModel *shapeFromFile(Target *target, Pvl &label, const QString &fileText,
                              IException &fileError) {
      try {
        return new NaifDskShape(target, label);
      }
      catch (const IException &e) {
        // This failure is recorded, not thrown, since the file may still be a cube. The record is
        // seen only if the cube attempt fails as well; otherwise it goes away with fileError.
        fileError.append(failedKind(e, "The given shape model file is not a valid NAIF DSK file. "
                                       "Unable to construct a NAIF DSK shape model."));
      }
      bool equatorialCylindrical = false;
      {
        // The inner block destroys the probe cube before an elevation shape opens the same file.
        Cube probe;
        try {
          probe.open(FileName(fileText).expanded(), "r");
        }
        catch (const IException &e) {
          throw failedKind(e, "The given shape model file is not a valid TAVI DEM. Unable to open "
                              "as an TAVI cube.");
        }
        try {
          equatorialCylindrical = probe.projection()->IsEquatorialCylindrical();
        }
        catch (const IException &e) {
          throw failedKind(e, "The given shape model file is not a valid TAVI DEM cube. It is not "
                              "map-projected.");
        }
      }
      if (equatorialCylindrical) {
        try {
          return new EquatorialCylindricalShape(target, label);
        }
        catch (const IException &e) {
          throw failedKind(e, "Unable to construct a DEM shape model from the given "
                              "EquatorialCylindrical projected TAVI cube.");
        }
      }
      // Any projection other than equatorial cylindrical ends up here.
      try {
        return new DemShape(target, label);
      }
      catch (const IException &e) {
        throw failedKind(e, "Unable to construct a DEM shape model from the given projected TAVI "
                            "cube file.");
      }
    }
  }

  ShapeModel *ShapeModelFactory::create(Target *target, Pvl &label) {
    const PvlGroup &kernels = label.findGroup("Kernels", Pvl::Traverse);
    const QString fileText = shapeFileText(target, kernels);
    IException failure(IException::ProgrammerError,
                       "Unable to create a shape model from given target and pvl.",
                       TAVI_FILEINFO);
    // Empty text covers the sky, missing keywords and null values alike.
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
    // The comparison is exact, so a value such as ringplane would be taken for a file name.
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
      return shapeFromFile(target, label, fileText, fileError);
    }
    catch (const IException &e) {
      // fileError already holds the plate model failure, so the chain runs from the general
      // message to the file name, then the plate model attempt, then the cube attempt.
      fileError.append(e);
      failure.append(fileError);
      throw failure;
    }
  }
}
