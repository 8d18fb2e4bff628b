#include "ImageDisplayProperties.h"

#include <chrono>
#include <mutex>
#include <random>

#include <QCoreApplication>

namespace Tavi {
  namespace {
    // The C library's generator starts from the same seed in every process: every run drew the
    // same colours, so the first randomize after opening a saved project gave each image the
    // colour it was saved with.
    std::mt19937 seededEngine() {
      std::random_device device;
      std::seed_seq seed{device(), device(),
                         unsigned(std::chrono::steady_clock::now().time_since_epoch().count()),
                         unsigned(QCoreApplication::applicationPid())};
      return std::mt19937(seed);
    }

    //! One channel from 0 to 255; images are made on pool threads, so every draw is locked.
    int drawChannel() {
      static std::mutex lock;
      static std::mt19937 engine = seededEngine();
      static std::uniform_int_distribution<int> channel(0, 255);
      std::lock_guard<std::mutex> guard(lock);
      return channel(engine);
    }
  }

  ImageDisplayProperties::ImageDisplayProperties(QString displayName, QObject *parent)
      : DisplayProperties(displayName, parent) {
    setShowFill(true);
    setShowOutline(true);
    setShowDNs(false);
    setValue(Color, randomColor());
  }

  ImageDisplayProperties::ImageDisplayProperties(XmlStackedHandlerReader *reader, QObject *parent)
      : DisplayProperties(reader, parent) {}

  ImageDisplayProperties::~ImageDisplayProperties() = default;

  QColor ImageDisplayProperties::randomColor() {
    int red = 0;
    int green = 0;
    int blue = 0;
    while (red + green + blue < 300) {
      red = drawChannel();
      green = drawChannel();
      blue = drawChannel();
    }
    return QColor(red, green, blue, 60);
  }

  void ImageDisplayProperties::setColor(QColor newColor) {
    setValue(Color, newColor);
  }

  void ImageDisplayProperties::setSelected(bool selected) {
    setValue(Selected, QVariant(selected));
  }

  void ImageDisplayProperties::setShowDNs(bool showDNs) {
    setValue(ShowDNs, QVariant(showDNs));
  }

  void ImageDisplayProperties::setShowFill(bool showFill) {
    setValue(ShowFill, QVariant(showFill));
  }

  void ImageDisplayProperties::setShowLabel(bool showLabel) {
    setValue(ShowLabel, QVariant(showLabel));
  }

  void ImageDisplayProperties::setShowOutline(bool showOutline) {
    setValue(ShowOutline, QVariant(showOutline));
  }
}
