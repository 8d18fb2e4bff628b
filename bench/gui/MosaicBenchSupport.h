#ifndef MosaicBenchSupport_h
#define MosaicBenchSupport_h

#include <functional>
#include <memory>

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QString>

#include "BenchCubes.h"
#include "BenchTiming.h"
#include "FootprintText.h"
#include "Image.h"
#include "ImageDisplayProperties.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Tavi {
  namespace Bench {
    //! A one-band Real cube at path, pixels sample + line, with the WKT text as its footprint.
    inline QString footprintedCube(const QString &path, int samples, int lines,
                                   const QByteArray &wkt) {
      writtenCube(path, samples, lines, 1, [](int s, int l, int) { return double(s + l); });
      Testing::storeFootprint(path, wkt);
      return path;
    }

    /**
     * The Mapping group of a planetocentric, positive east projection of
     * Mars over the whole globe, longitudes 0 to 360.
     */
    inline PvlGroup marsMapping(const QString &projection, double centerLongitude,
                                double polarRadius = 3376200.0) {
      PvlGroup group("Mapping");
      const QList<QPair<QString, QString>> keywords = {
          {"ProjectionName", projection},
          {"TargetName", "Mars"},
          {"EquatorialRadius", "3396190.0"},
          {"PolarRadius", QString::number(polarRadius, 'f', 1)},
          {"LatitudeType", "Planetocentric"},
          {"LongitudeDirection", "PositiveEast"},
          {"LongitudeDomain", "360"},
          {"MinimumLatitude", "-90"},
          {"MaximumLatitude", "90"},
          {"MinimumLongitude", "0"},
          {"MaximumLongitude", "360"},
          {"CenterLatitude", "0"},
          {"CenterLongitude", QString::number(centerLongitude)}};
      for (const auto &keyword : keywords) group += PvlKeyword(keyword.first, keyword.second);
      return group;
    }

    /**
     * The image of that file made as the image reader makes one, on the
     * calling thread: fill shown, its colour at alpha 60, its footprint read.
     * The plain loops' measure of the reader's work.
     */
    inline std::unique_ptr<Image> imageAsReaderMakesIt(const QString &name, QMutex *mutex) {
      std::unique_ptr<Image> image = std::make_unique<Image>(name);
      ImageDisplayProperties *properties = image->displayProperties();
      properties->setShowFill(true);
      QColor color = properties->getValue(ImageDisplayProperties::Color).value<QColor>();
      color.setAlpha(60);
      properties->setColor(color);
      image->initFootprint(mutex);
      return image;
    }

    //! How long drawing into a white 1600 x 1200 picture took, in milliseconds.
    inline double timedRedraw(const std::function<void(QPainter &)> &draw) {
      QImage picture(1600, 1200, QImage::Format_ARGB32_Premultiplied);
      picture.fill(Qt::white);
      return timeIt([&] {
        QPainter painter(&picture);
        draw(painter);
      });
    }
  }
}

#endif
