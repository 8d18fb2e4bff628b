/*
 * Prints an image scaled to the page and builds dialog buttons with an icon and a text.
 */
#include "PlotPrinting.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>

namespace Tavi {
  void PlotPrinting::printFitted(QPrinter *printer, const QImage &image) {
    QPainter painter(printer);
    const QRect viewport = painter.viewport();
    QSize size = image.size();
    size.scale(viewport.size(), Qt::KeepAspectRatio);
    painter.setViewport(viewport.x(), viewport.y(), size.width(), size.height());
    // Image pixels become the painter's units: an 800x400 image on a 600x900 viewport is drawn
    // 600x300.
    painter.setWindow(image.rect());
    painter.drawImage(0, 0, image);
  }


  QPushButton *PlotPrinting::addButton(QHBoxLayout *row, const QString &themeIcon,
                                       const QString &text) {
    QPushButton *button = new QPushButton(QIcon::fromTheme(themeIcon), text);
    row->addWidget(button);
    return button;
  }
}
