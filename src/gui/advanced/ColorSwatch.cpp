/*
 * Paints the button's palette colour into a framed pixmap and sets it as the icon.
 */
#include "ColorSwatch.h"

#include <QAbstractButton>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace Tavi {
  void showColorSwatch(QAbstractButton *button, const QSize &chip) {
    QPixmap face(chip);
    face.fill(button->palette().color(QPalette::Button));
    QPainter painter(&face);
    painter.setPen(Qt::gray);
    // The outline covers one pixel more than the size given, hence the minus one.
    painter.drawRect(0, 0, chip.width() - 1, chip.height() - 1);
    painter.end();
    button->setIcon(QIcon(face));
    button->setIconSize(chip);
  }
}
