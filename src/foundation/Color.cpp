/*
 * Turns a colour into text of "#" and eight hexadecimal digits and back, with one shared pattern
 * deciding which text is accepted.
 */
#include "Color.h"

#include "IException.h"

namespace Tavi {
  QRegExp Color::colorRGBAFormat() {
    return QRegExp("^#[0-9a-fA-F]{8}$", Qt::CaseSensitive, QRegExp::RegExp);
  }

  QString Color::toRGBAString(QColor color) {
    if (!color.isValid()) {
      throw IException(IException::UnclassifiedError,
                       "Can not convert an invalid color to an RGBA string.  There is no string "
                       "representation of an invalid color.",
                       TAVI_FILEINFO);
    }
    return QString("#%1%2%3%4")
        .arg(color.red(), 2, 16, QChar('0'))
        .arg(color.green(), 2, 16, QChar('0'))
        .arg(color.blue(), 2, 16, QChar('0'))
        .arg(color.alpha(), 2, 16, QChar('0'));
  }

  QColor Color::fromRGBAString(QString string) {
    if (!colorRGBAFormat().exactMatch(string)) {
      return QColor();
    }
    // Each channel is two digits at a fixed offset after the "#": in #ff800040, channel(3) reads
    // 80, giving green 128. The pattern has already proved the digits, so toInt needs no error
    // flag.
    const auto channel = [&string](int first) { return string.mid(first, 2).toInt(nullptr, 16); };
    return QColor(channel(1), channel(3), channel(5), channel(7));
  }
}
