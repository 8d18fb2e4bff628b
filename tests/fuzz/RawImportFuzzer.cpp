// A raw raster product imported by the importer its first bytes name: FITS
// ("SIMPLE"), VICAR ("LBLSIZE"), else a PDS label with attached data. Every
// image of a FITS file, the image of a VICAR file (with its end-of-file
// label) and the image or qube of a PDS product is read line by line, every
// pixel touched. A PDS product's labels are translated, and one of up to
// 64 Ki pixels is imported into a cube, its map projection with it, the
// way the import programs do it.
#include <cstring>
#include <string>

#include "Buffer.h"
#include "CubeAttributeOutput.h"
#include "FileName.h"
#include "FuzzEnvironment.h"
#include "IException.h"
#include "ProcessImportFits.h"
#include "ProcessImportPds.h"
#include "ProcessImportVicar.h"
#include "Pvl.h"
#include "PvlGroup.h"

using namespace Tavi;
using Tavi::Fuzzing::FuzzEnvironment;

namespace {
  const int fitsImagesRead = 4;
  const qint64 pixelsImportedIntoCube = 64 * 1024;

  // Summing the pixels makes a line of uninitialised or misplaced bytes
  // visible to the sanitizers; the sum itself has no use.
  volatile double pixelSum = 0;

  void touchPixels(Buffer &line) {
    double sum = 0;
    for (int i = 0; i < line.size(); i++) {
      sum += line[i];
    }
    pixelSum = sum;
  }

  bool startsWith(const uint8_t *data, size_t size, const char *prefix) {
    const size_t length = std::strlen(prefix);
    return size >= length && std::memcmp(data, prefix, length) == 0;
  }

  //! Each image by an importer of its own, as a program imports one image of the file.
  void importFits(const QString &file) {
    for (int image = 0; image < fitsImagesRead; image++) {
      ProcessImportFits import;
      import.setFitsFile(FileName(file));
      PvlGroup label;
      try {
        label = import.fitsLabel(image);
      }
      catch (IException &) {
        return;
      }
      try {
        import.standardInstrumentGroup(label);
        import.setProcessFileStructure(image);
        import.StartProcess(touchPixels);
      }
      catch (IException &) {
      }
    }
  }

  void importVicar(const QString &file) {
    ProcessImportVicar import;
    Pvl label;
    import.SetVicarFile(file, label);
    import.StartProcess(touchPixels);
  }

  void importPds(const QString &file) {
    ProcessImportPds import;
    Pvl label;
    import.SetPdsFile(file, "", label);
    Pvl translated;
    import.TranslatePdsLabels(translated);
    const qint64 pixels = qint64(import.Samples()) * import.Lines() * import.Bands();
    if (pixels > pixelsImportedIntoCube) {
      import.StartProcess(touchPixels);
      return;
    }
    // The example's output type: an attribute without one cannot make a cube
    // of the importer's type, and the cube writes would never be reached.
    CubeAttributeOutput att;
    att.setPixelType(Real);
    import.SetOutputCube(FuzzEnvironment::scratchFolder() + "/imported.cub", att);
    import.TranslatePdsProjection(translated);
    import.StartProcess();
    import.EndProcess();
  }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  FuzzEnvironment::prepare();
  FuzzEnvironment::installProjectionPlugins();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QString file = FuzzEnvironment::writeScratchFile("product.img", data, size);
  try {
    if (startsWith(data, size, "SIMPLE")) {
      importFits(file);
    }
    else if (startsWith(data, size, "LBLSIZE")) {
      importVicar(file);
    }
    else {
      importPds(file);
    }
  }
  catch (IException &) {
  }
  return 0;
}
