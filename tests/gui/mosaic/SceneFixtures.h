#ifndef SceneFixtures_h
#define SceneFixtures_h

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QTest>

#include "CameraPlugins.h"
#include "Cube.h"
#include "FootprintText.h"
#include "Image.h"
#include "ImageDisplayProperties.h"
#include "ImageList.h"
#include "LineManager.h"
#include "MappingLabels.h"
#include "PvlGroup.h"
#include "SpecialPixel.h"
#include "TemporaryFolder.h"

namespace Tavi {
  namespace Testing {
    //! Metres per degree on the fixtures' sphere of Mars's equatorial radius.
    const double SceneRadius = 3396190.0;
    inline double metresPerDegree() {
      return SceneRadius * M_PI / 180.0;
    }

    /**
     * An equirectangular Mapping group on a sphere (centre longitude and
     * latitude 0, positive east), one degree per pixel, whose upper left
     * corner is at the given longitude and latitude.
     */
    inline PvlGroup sceneMapping(double westLongitude = 10, double northLatitude = 20,
                                 const KeywordChanges &changes = {}) {
      const double resolution = metresPerDegree();
      PvlGroup mapping = triaxialMapping(
          "Equirectangular",
          {{"TargetName", "Mars"},
           {"EquatorialRadius", QString::number(SceneRadius, 'f', 1)},
           {"PolarRadius", QString::number(SceneRadius, 'f', 1)},
           {"MinimumLatitude", "-90.0"},
           {"MaximumLatitude", "90.0"},
           {"MinimumLongitude", "0.0"},
           {"MaximumLongitude", "360.0"},
           {"CenterLongitude", "0.0"},
           {"CenterLatitude", "0.0"},
           {"PixelResolution", QString::number(resolution, 'g', 17)},
           {"Scale", "1.0"},
           {"UpperLeftCornerX", QString::number(westLongitude * resolution, 'g', 17)},
           {"UpperLeftCornerY", QString::number(northLatitude * resolution, 'g', 17)}});
      change(mapping, changes);
      return mapping;
    }

    //! The DN of a fixture pixel (1-based sample and line).
    using PixelValue = std::function<double(int sample, int line)>;

    /**
     * A samples x lines cube of real pixels carrying the mapping group (none
     * when it is empty) and, when the text is not empty, the WKT footprint.
     */
    inline QString sceneCube(const QString &path, const QString &footprint,
                             const PvlGroup &mapping = sceneMapping(), int samples = 10,
                             int lines = 10,
                             PixelValue value = [](int sample, int line) { return sample + 10.0 * line; }) {
      QDir().mkpath(QFileInfo(path).absolutePath());
      {
        Cube cube;
        cube.setDimensions(samples, lines, 1);
        cube.create(path);
        LineManager line(cube);
        for (line.first(); !line.atEnd(); line.advance()) {
          for (int i = 0; i < line.size(); i++) {
            line[i] = value(i + 1, line.Line());
          }
          cube.write(line);
        }
        if (mapping.keywords() > 0) {
          cube.putGroup(mapping);
        }
        cube.close();
      }
      if (!footprint.isEmpty()) {
        storeFootprint(path, footprint.toLatin1());
      }
      return path;
    }

    //! A square footprint of the given corner and size in degrees.
    inline QString squareFootprint(double west, double south, double size) {
      return QString("MULTIPOLYGON (((%1 %2, %3 %2, %3 %4, %1 %4, %1 %2)))")
          .arg(west).arg(south).arg(west + size).arg(south + size);
    }

    //! Images the test owns, and the list of them to hand to a scene.
    class SceneImages {
      public:
        Image *add(const QString &path) {
          m_images.push_back(std::make_unique<Image>(path));
          m_list.append(m_images.back().get());
          return m_images.back().get();
        }
        ImageList &list() { return m_list; }
        Image *operator[](int i) const { return m_images[size_t(i)].get(); }
        //! Lets an image go as the scene's "Close Cube" would.
        std::unique_ptr<Image> release(int i) {
          m_list.removeAll(m_images[size_t(i)].get());
          return std::move(m_images[size_t(i)]);
        }

      private:
        std::vector<std::unique_ptr<Image>> m_images;
        ImageList m_list;
    };

    //! Lets queued calls and posted events run.
    inline void settle() {
      QCoreApplication::processEvents();
      QTest::qWait(0);
      QCoreApplication::processEvents();
    }

    //! Whether two colours differ by at most the tolerance in every channel.
    inline bool near(QColor a, QColor b, int tolerance = 2) {
      return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
             std::abs(a.blue() - b.blue()) <= tolerance;
    }
  }
}

#endif
