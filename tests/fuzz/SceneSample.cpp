#include "SceneSample.h"

#include <cmath>

#include <QDir>

#include "Cube.h"
#include "Directory.h"
#include "FootprintText.h"
#include "Image.h"
#include "LineManager.h"
#include "MosaicSceneWidget.h"
#include "Project.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Tavi {
  namespace Fuzzing {
    namespace {
      const double Radius = 3396190.0;
      const int Side = 10;

      //! Equirectangular on a sphere, one degree a pixel, the upper left corner at the given place.
      PvlGroup mapping(double westLongitude, double northLatitude) {
        const double metresPerDegree = Radius * M_PI / 180.0;
        PvlGroup group("Mapping");
        const QList<QPair<QString, QString>> keywords = {
            {"ProjectionName", "Equirectangular"},
            {"TargetName", "Mars"},
            {"EquatorialRadius", QString::number(Radius, 'f', 1)},
            {"PolarRadius", QString::number(Radius, 'f', 1)},
            {"LatitudeType", "Planetocentric"},
            {"LongitudeDirection", "PositiveEast"},
            {"LongitudeDomain", "360"},
            {"MinimumLatitude", "-90.0"},
            {"MaximumLatitude", "90.0"},
            {"MinimumLongitude", "0.0"},
            {"MaximumLongitude", "360.0"},
            {"CenterLongitude", "0.0"},
            {"CenterLatitude", "0.0"},
            {"PixelResolution", QString::number(metresPerDegree, 'g', 17)},
            {"Scale", "1.0"},
            {"UpperLeftCornerX", QString::number(westLongitude * metresPerDegree, 'g', 17)},
            {"UpperLeftCornerY", QString::number(northLatitude * metresPerDegree, 'g', 17)}};
        for (const auto &keyword : keywords) {
          group += PvlKeyword(keyword.first, keyword.second);
        }
        return group;
      }

      QString writeCube(const QString &path, double west, double south) {
        Cube cube;
        cube.setDimensions(Side, Side, 1);
        cube.create(path);
        LineManager line(cube);
        for (line.first(); !line.atEnd(); line.advance()) {
          for (int i = 0; i < line.size(); i++) line[i] = i + 10.0 * line.Line();
          cube.write(line);
        }
        cube.putGroup(mapping(west, south + Side));
        Testing::FootprintText footprint(
            QString("MULTIPOLYGON (((%1 %2, %3 %2, %3 %4, %1 %4, %1 %2)))")
                .arg(west).arg(south).arg(west + 5).arg(south + 5).toLatin1());
        cube.write(footprint);
        cube.close();
        return path;
      }
    }

    QString SceneSample::imageId(int index) {
      return QString("00000000-0000-4000-8000-%1").arg(index + 1, 12, 10, QChar('0'));
    }

    ImageList SceneSample::addImages(Directory &directory) {
      Project *project = directory.project();
      const QString folder = project->imageDataRoot() + "/import1";
      QDir().mkpath(folder);
      ImageList images;
      for (int i = 0; i < 3; i++) {
        Image *image = new Image(writeCube(folder + QString("/scene%1.cub").arg(i), 10 + 3 * i, 10 + i));
        image->setId(imageId(i));
        images.append(image);
      }
      project->addImages(images);
      return images;
    }

    std::unique_ptr<MosaicSceneWidget> SceneSample::makeScene(Directory *directory) {
      auto scene = std::make_unique<MosaicSceneWidget>(nullptr, true, true, directory);
      scene->resize(600, 400);
      scene->show();
      return scene;
    }
  }
}
