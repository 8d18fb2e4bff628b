// A first program of one's own: a PDS3 image in, a cube, and the cube out
// again as a PNG image and as a PDS3 product. Its description,
// tavi_import_export.xml, lies beside the executable; run it as
//   tavi_import_export FROM=framer.img TO=imported.cub PNG=imported.png PDS=imported.img
// with TAVIROOT set to the installation.
#include <fstream>
#include <memory>

#include <QFile>
#include <QFileInfo>

#include "Application.h"
#include "Cube.h"
#include "CubeAttributeInput.h"
#include "CubeAttributeOutput.h"
#include "ExportDescription.h"
#include "FileName.h"
#include "IException.h"
#include "IString.h"
#include "ImageExporter.h"
#include "PartialFile.h"
#include "ProcessExportPds.h"
#include "ProcessImportPds.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "Statistics.h"
#include "UserInterface.h"

using namespace Tavi;

namespace {
  void importPds(const QString &product, const QString &cubeFile) {
    ProcessImportPds import;
    Pvl label;
    import.SetPdsFile(product, "", label);
    // The attribute is a named object (SetOutputCube takes it by reference),
    // and it names the pixel type: an import has no input cube to take one from.
    CubeAttributeOutput attribute;
    attribute.setPixelType(Real);
    import.SetOutputCube(cubeFile, attribute);
    import.StartProcess();
    import.EndProcess();
  }

  //! The cube's first band as an 8-bit PNG image, stretched from its minimum to its maximum.
  void exportPng(const QString &cubeFile, const QString &pngFile) {
    Cube cube;
    cube.open(cubeFile);
    const std::unique_ptr<Statistics> stats(cube.statistics(1));
    ExportDescription description;
    description.setPixelType(UnsignedByte);
    description.addChannel(FileName(cubeFile), CubeAttributeInput(), stats->Minimum(),
                           stats->Maximum());
    std::unique_ptr<ImageExporter> exporter = ImageExporter::fromFormat("png");
    exporter->setGrayscale(description);
    exporter->write(FileName(pngFile));
  }

  void exportPds(const QString &cubeFile, const QString &productFile) {
    ProcessExportPds process;
    process.SetInputCube(cubeFile, CubeAttributeInput());
    process.StandardPdsLabel(ProcessExportPds::Image);
    // Measuring renders the label, so that text a PDS label cannot hold is
    // refused before the product file is opened and emptied.
    process.LabelSize();
    // Written under a temporary name that the product takes once whole.
    PartialFile partial(productFile);
    std::ofstream stream = partial.stream();
    process.OutputLabel(stream);
    process.StartProcess(stream);
    stream.close();
    if (!stream) {
      throw IException(IException::IoError, "Unable to write [" + productFile + "]",
                       TAVI_FILEINFO);
    }
    partial.keep();
    process.EndProcess();
  }

  PvlGroup imported(const QString &cubeFile) {
    Cube cube;
    cube.open(cubeFile);
    PvlGroup results("Cube");
    results += PvlKeyword("File", cubeFile);
    results += PvlKeyword("Samples", toString(cube.sampleCount()));
    results += PvlKeyword("Lines", toString(cube.lineCount()));
    results += PvlKeyword("PixelType", pixelTypeText(cube.pixelType()));
    return results;
  }

  PvlGroup made(const QString &name, const QString &file) {
    PvlGroup results(name);
    results += PvlKeyword("File", file);
    results += PvlKeyword("FileSize", toString(BigInt(QFileInfo(file).size())), "bytes");
    return results;
  }

  void importAndExport() {
    UserInterface &ui = Application::GetUserInterface();
    const QString cube = ui.GetFileName("TO");
    importPds(ui.GetFileName("FROM"), cube);
    Application::Log(imported(cube));
    exportPng(cube, ui.GetFileName("PNG"));
    Application::Log(made("Png", ui.GetFileName("PNG")));
    exportPds(cube, ui.GetFileName("PDS"));
    Application::Log(made("PdsProduct", ui.GetFileName("PDS")));
  }
}

int main(int argc, char *argv[]) {
  Application app(argc, argv);
  return app.Run(importAndExport);
}
