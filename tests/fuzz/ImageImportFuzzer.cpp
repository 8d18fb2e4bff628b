// A standard image file imported into a cube by the importer its contents
// choose: TIFF and GeoTIFF, JPEG 2000, or the formats of Qt's image reader
// (PNG, JPEG, BMP and the others it knows). The map projection of a GeoTIFF
// is converted, and an image of up to 4 Mi pixels is imported into a cube of
// as many bands as it has channels, every line of every band. A larger one
// is still decoded, under the memory limit, where its importer decodes on
// opening (Qt's formats, and TIFF images that are not read by strips), and
// a JPEG 2000 file line by line through its decoder (writing a cube of it
// would spend the run on the disk).
#include <memory>
#include <vector>

#include "Cube.h"
#include "FileName.h"
#include "FuzzEnvironment.h"
#include "IException.h"
#include "ImageImporter.h"
#include "JP2Decoder.h"
#include "PvlGroup.h"

using namespace Tavi;
using Tavi::Fuzzing::FuzzEnvironment;

namespace {
  const qint64 pixelsImported = 4 * 1024 * 1024;

  //! Every line of every component, as the JPEG 2000 importer would read them.
  void decodeJp2(const QString &file) {
    JP2Decoder decoder(file);
    decoder.OpenFile();
    const size_t samples = size_t(decoder.SampleCount());
    const size_t bands = size_t(decoder.BandCount());
    if (decoder.PixelBytes() == 1) {
      std::vector<std::vector<unsigned char>> lines(bands, std::vector<unsigned char>(samples));
      std::vector<unsigned char *> starts;
      for (std::vector<unsigned char> &line : lines) starts.push_back(line.data());
      for (int line = 0; line < decoder.LineCount(); line++) decoder.Read(starts.data());
    }
    else {
      std::vector<std::vector<short>> lines(bands, std::vector<short>(samples));
      std::vector<short *> starts;
      for (std::vector<short> &line : lines) starts.push_back(line.data());
      for (int line = 0; line < decoder.LineCount(); line++) decoder.Read(starts.data());
    }
  }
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
      if (JP2Decoder::IsJP2(file)) {
        importer.reset();
        decodeJp2(file);
      }
      return 0;
    }
    importer->import(FileName(FuzzEnvironment::scratchFolder() + "/imported.cub"));
  }
  catch (IException &) {
  }
  return 0;
}
