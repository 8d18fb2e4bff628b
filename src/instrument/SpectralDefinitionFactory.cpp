/*
 * Picks the reader of a spectral definition by file extension: csv or anything else.
 */
#include "SpectralDefinitionFactory.h"

#include "FileName.h"
#include "SpectralDefinition1D.h"
#include "SpectralDefinition2D.h"

namespace Tavi {
  // The caller owns the result and can delete it through the base class.
  SpectralDefinition *SpectralDefinitionFactory::NewSpectralDefinition(const FileName &fileName) {
    // Case matters: "defs.CSV" names a cube.
    if (fileName.extension() == "csv") {
      return new SpectralDefinition1D(fileName);
    }
    return new SpectralDefinition2D(fileName);
  }
}
