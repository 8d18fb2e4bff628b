// A standard image file imported into a cube by the importer its contents
// choose: TIFF and GeoTIFF, JPEG 2000, or the formats of Qt's image reader
// (PNG, JPEG, BMP and the others it knows). The map projection of a GeoTIFF
// is converted, and an image of up to 4 Mi pixels is imported into a cube of
// as many bands as it has channels, every line of every band. (A larger one
// is still decoded by its importer; writing a cube of it would spend the
// run on the disk.)
#include <memory>

#include "Cube.h"
#include "FileName.h"
#include "FuzzEnvironment.h"
#include "IException.h"
#include "ImageImporter.h"
#include "PvlGroup.h"

using namespace Tavi;
using Tavi::Fuzzing::FuzzEnvironment;

namespace {
  const qint64 pixelsImported = 4 * 1024 * 1024;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzEnvironment::prepare();
  FuzzEnvironment::installProjectionPlugins();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QString file = FuzzEnvironment::writeScratchFile("image", data, size);
  try {
    std::unique_ptr<ImageImporter> importer = ImageImporter::fromFileName(FileName(file));
    importer->convertProjection();
    if (qint64(importer->samples()) * importer->lines() > pixelsImported) {
      return 0;
    }
    importer->import(FileName(FuzzEnvironment::scratchFolder() + "/imported.cub"));
  }
  catch (IException &) {
  }
  return 0;
}
