/*
 * Checks that ImageExporter::fromFormat finds the exporter for a format name in upper, lower or
 * mixed case, and that it refuses an unknown name.
 */
#include <gtest/gtest.h>

#include "ErrorExpectations.h"
#include "ImageExporter.h"
#include "JP2Exporter.h"
#include "QtExporter.h"
#include "TiffExporter.h"

using namespace Tavi;
using namespace Tavi::Testing;

TEST(ImageFormatChoice, FormatNamesChooseTheirExporter) {
  const struct {
    const char *format;
    const char *extension;
  } cases[] = {{"TIFF", "tif"}, {"tiff", "tif"}, {"JP2", "jp2"}, {"Png", "png"},
               {"jpeg", "jpg"}, {"BMP", "bmp"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.format);
    const std::unique_ptr<ImageExporter> exporter = ImageExporter::fromFormat(c.format);
    EXPECT_EQ(exporter->extension(), c.extension);
  }
  // The temporary exporter lives until the end of the statement, so the raw pointer is still valid
  // in the cast.
  EXPECT_NE(dynamic_cast<TiffExporter *>(ImageExporter::fromFormat("TIFF").get()), nullptr);
  EXPECT_NE(dynamic_cast<JP2Exporter *>(ImageExporter::fromFormat("jp2").get()), nullptr);
  EXPECT_NE(dynamic_cast<QtExporter *>(ImageExporter::fromFormat("PNG").get()), nullptr);
  // The message shows the name in lower case, although XYZ was passed.
  expectError([] { ImageExporter::fromFormat("XYZ"); }, IException::ProgrammerError,
              "Cannot export image as format [xyz]");
}
