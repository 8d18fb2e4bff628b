#include "ImageDisplayProperties.h"

#include <cstdlib>

namespace Tavi {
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
      red = std::rand() % 256;
      green = std::rand() % 256;
      blue = std::rand() % 256;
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
