/*
 * Lays out three overlapping cubes and a control network on one sphere, so that scenes made in
 * different processes hold the same geometry. The cube path runs from folder to pixels, Mapping
 * group and footprint, and then to images which get fixed ids before the project receives them.
 * The network is written separately, under a name that expands through HOME, so HOME must be set
 * by then. Cube i has its south-west corner at longitude 10 + 3i, latitude 10 + i, and the
 * network's points follow the same diagonal.
 */
#include "SceneSample.h"

#include <algorithm>
#include <cmath>

#include <QDir>

#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Cube.h"
#include "Distance.h"
#include "Directory.h"
#include "FileName.h"
#include "FootprintText.h"
#include "Image.h"
#include "Latitude.h"
#include "LineManager.h"
#include "Longitude.h"
#include "MosaicSceneWidget.h"
#include "Project.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SurfacePoint.h"

namespace Tavi {
  namespace Fuzzing {
    namespace {
      const double Radius = 3396190.0;
      // Counts pixels and degrees alike, since a pixel spans one degree; writeCube relies on this
      // when it adds Side to a latitude.
      const int Side = 10;

      //! Equirectangular on a sphere, one degree a pixel, the upper left corner at the given place.
      PvlGroup mapping(double westLongitude, double northLatitude) {
        // About 59274.7 m, so a west edge at longitude 10 gives an UpperLeftCornerX near 592747.
        // The 17 digits used below let the doubles survive the trip through text.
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
          // As i stays below 10, no two pixels of a cube share a value.
          for (int i = 0; i < line.size(); i++) line[i] = i + 10.0 * line.Line();
          cube.write(line);
        }
        // The mapping wants the upper edge: south 10 becomes latitude 20.
        cube.putGroup(mapping(west, south + Side));
        // The ring must end on its first corner. For west 10, south 10 it runs 10 10, 15 10, 15
        // 15, 10 15, 10 10, the south-west quarter of the cube's area.
        Testing::FootprintText footprint(
            QString("MULTIPOLYGON (((%1 %2, %3 %2, %3 %4, %1 %4, %1 %2)))")
                .arg(west).arg(south).arg(west + 5).arg(south + 5).toLatin1());
        cube.write(footprint);
        cube.close();
        return path;
      }
    }

    QString SceneSample::imageId(int index) {
      // Pads to twelve decimal digits: index 0 ends in 000000000001.
      return QString("00000000-0000-4000-8000-%1").arg(index + 1, 12, 10, QChar('0'));
    }

    QString SceneSample::networkName() {
      return "$HOME/scene.net";
    }

    QString SceneSample::writeNetwork() {
      ControlNet net;
      net.SetNetworkId("Scene");
      net.SetTarget("Mars");
      for (int i = 0; i < 4; i++) {
        ControlPoint *point = new ControlPoint(QString("Scene%1").arg(i + 1));
        // The points run (12, 11.5), (13, 14), (14, 16.5), (15, 19) in latitude and longitude,
        // each inside at least one footprint.
        const double latitude = 12 + i;
        const double longitude = 11.5 + 2.5 * i;
        const Distance radius(Radius, Distance::Meters);
        point->SetAprioriSurfacePoint(SurfacePoint(Latitude(latitude, Angle::Degrees),
                                                   Longitude(longitude, Angle::Degrees), radius));
        point->SetAdjustedSurfacePoint(SurfacePoint(Latitude(latitude + 0.2, Angle::Degrees),
                                                    Longitude(longitude + 0.3, Angle::Degrees), radius));
        // Points 0 to 3 are measured on images 0 and 1, 1 and 2, 2 alone, 0 and 1; the min keeps
        // the index from reaching a fourth image.
        for (int image = i % 3; image <= std::min(2, i % 3 + 1); image++) {
          ControlMeasure *measure = new ControlMeasure;
          measure->SetCubeSerialNumber(QString("scene%1").arg(image));
          measure->SetCoordinate(2 + i, 3 + i);
          point->Add(measure);
        }
        net.AddPoint(point);
      }
      const QString path = FileName(networkName()).expanded();
      net.Write(path);
      return path;
    }

    QStringList SceneSample::writeCubes(const QString &folder) {
      QDir().mkpath(folder);
      QStringList paths;
      for (int i = 0; i < 3; i++) {
        paths << writeCube(folder + QString("/scene%1.cub").arg(i), 10 + 3 * i, 10 + i);
      }
      return paths;
    }

    ImageList SceneSample::addImages(Directory &directory) {
      Project *project = directory.project();
      const QStringList paths = writeCubes(project->imageDataRoot() + "/import1");
      ImageList images;
      for (int i = 0; i < paths.size(); i++) {
        Image *image = new Image(paths[i]);
        // Must precede addImages below, so that the project is handed images already carrying
        // their fixed ids.
        image->setId(imageId(i));
        images.append(image);
      }
      project->addImages(images);
      return images;
    }

    std::unique_ptr<MosaicSceneWidget> SceneSample::makeScene(Directory *directory) {
      auto scene = std::make_unique<MosaicSceneWidget>(nullptr, true, true, directory);
      // One fixed size for every scene, since a saved view transform is compared between scenes.
      scene->resize(600, 400);
      scene->show();
      return scene;
    }
  }
}
