#ifndef ImageFormatFixture_h
#define ImageFormatFixture_h

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QString>

#include "Cube.h"
#include "CubeAttributeInput.h"
#include "ExportDescription.h"
#include "FileName.h"
#include "ImageExporter.h"
#include "ImageImporter.h"
#include "LineManager.h"
#include "PeerTool.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "TemporaryFolder.h"

namespace Tavi {
  namespace Testing {
    /**
     * Channel cubes made in a folder of the test, the export descriptions
     * over them and the cubes imports make, read back whole. Every channel
     * is given an input range, so that no program parameters are needed;
     * the range of an 8-bit export is 1 to 255, which maps each DN of it
     * onto itself.
     */
    class ImageFormatFixture : public ::testing::Test {
      protected:
        //! A single-band cube of the values, samples fastest; returns its path.
        QString channel(const QString &name, int samples, int lines,
                        const std::vector<double> &values, const PvlGroup *mapping = nullptr) {
          const QString path = m_folder.filePath(name);
          Cube cube;
          cube.setDimensions(samples, lines, 1);
          cube.create(path);
          LineManager line(cube);
          size_t next = 0;
          for (line.first(); !line.atEnd(); line.advance()) {
            for (int i = 0; i < line.size(); i++) line[i] = values[next++];
            cube.write(line);
          }
          if (mapping) cube.putGroup(*mapping);
          cube.close();
          return path;
        }

        //! A description of the channels, each stretched from minimum to maximum.
        ExportDescription description(PixelType type, const std::vector<QString> &channels,
                                      double minimum, double maximum) {
          ExportDescription desc;
          desc.setPixelType(type);
          for (const QString &path : channels) {
            desc.addChannel(FileName(path), CubeAttributeInput(), minimum, maximum);
          }
          return desc;
        }

        //! The 8-bit description that keeps every DN from 1 to 255.
        ExportDescription bytes(const std::vector<QString> &channels) {
          return description(UnsignedByte, channels, 1.0, 255.0);
        }

        //! Prepares the exporter with the setter that matches the channel count.
        static void prepare(ImageExporter &exporter, ExportDescription &desc) {
          switch (desc.channelCount()) {
            case 1:
              exporter.setGrayscale(desc);
              break;
            case 3:
              exporter.setRgb(desc);
              break;
            default:
              exporter.setRgba(desc);
          }
        }

        //! Exports the description in the format to the file of the folder; returns its path.
        QString exported(const QString &format, ExportDescription desc, const QString &name,
                         const QString &compression = "none", int quality = 100) {
          const QString path = m_folder.filePath(name);
          std::unique_ptr<ImageExporter> exporter = ImageExporter::fromFormat(format);
          prepare(*exporter, desc);
          exporter->write(FileName(path), quality, compression);
          return path;
        }

        //! Every value of a cube, samples fastest, then lines, then bands.
        static std::vector<double> valuesOf(Cube &cube) {
          std::vector<double> values;
          LineManager line(cube);
          for (line.first(); !line.atEnd(); line.advance()) {
            cube.read(line);
            for (int i = 0; i < line.size(); i++) values.push_back(line[i]);
          }
          return values;
        }

        //! The values an import of the file gives, with its importer's default bands.
        std::vector<double> imported(const QString &path, int bands = 0) {
          std::unique_ptr<ImageImporter> importer = ImageImporter::fromFileName(FileName(path));
          if (bands > 0) importer->setBands(bands);
          const QString name = "imported" + QString::number(m_imports++) + ".cub";
          Cube *cube = importer->import(FileName(m_folder.filePath(name)));
          return valuesOf(*cube);
        }

        //! The pixels PIL reads from an image, converted to the mode, as one list.
        static QString pilPixels(const QString &path, const char *mode) {
          const PeerResult result = runPython(
              "import sys\nfrom PIL import Image\n"
              "print(list(Image.open(sys.argv[1]).convert(sys.argv[2]).getdata()))",
              {path, mode});
          EXPECT_TRUE(result.ok) << result.errors.toStdString();
          return QString::fromLatin1(result.output).trimmed();
        }

        //! An image that PIL writes in the mode from the pixels, in the format of the name.
        QString pilImage(const QString &name, const char *mode, int samples, int lines,
                         const QString &pixels) {
          const QString path = m_folder.filePath(name);
          const PeerResult result = runPython(
              "import sys\nfrom PIL import Image\n"
              "image = Image.new(sys.argv[2], (int(sys.argv[3]), int(sys.argv[4])))\n"
              "image.putdata(eval(sys.argv[5]))\nimage.save(sys.argv[1])",
              {path, mode, QString::number(samples), QString::number(lines), pixels});
          EXPECT_TRUE(result.ok) << result.errors.toStdString();
          return path;
        }

        //! An Equirectangular map of Mars's sphere with the resolution and the corner.
        static PvlGroup equirectangular(const char *resolution, const char *cornerX,
                                        const char *cornerY) {
          PvlGroup mapping("Mapping");
          const std::pair<const char *, const char *> keywords[] = {
              {"ProjectionName", "Equirectangular"}, {"TargetName", "Mars"},
              {"EquatorialRadius", "3396190.0"},     {"PolarRadius", "3396190.0"},
              {"LatitudeType", "Planetocentric"},    {"LongitudeDirection", "PositiveEast"},
              {"LongitudeDomain", "360"},            {"CenterLongitude", "0.0"},
              {"CenterLatitude", "0.0"},             {"PixelResolution", resolution},
              {"UpperLeftCornerX", cornerX},         {"UpperLeftCornerY", cornerY}};
          for (const auto &keyword : keywords) mapping += PvlKeyword(keyword.first, keyword.second);
          return mapping;
        }

        TemporaryFolder m_folder;
        int m_imports = 0;
    };
  }
}

#endif
