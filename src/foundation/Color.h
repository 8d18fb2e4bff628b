#ifndef Color_h
#define Color_h

#include <QColor>
#include <QRegExp>
#include <QString>

namespace Tavi {
  /**
   * Converts colours to and from the text "#" followed by eight hexadecimal
   * digits (red, green, blue, alpha), the form in which display colours are
   * stored in project files and exchanged between images.
   */
  class Color {
    public:
      //! The pattern a colour text must match exactly.
      static QRegExp colorRGBAFormat();
      static QString toRGBAString(QColor color);
      //! An invalid colour when the text does not match the pattern.
      static QColor fromRGBAString(QString string);
  };
}

#endif
