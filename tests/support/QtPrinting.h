#ifndef QtPrinting_h
#define QtPrinting_h

#include <ostream>

#include <QColor>
#include <QString>
#include <QStringList>

// Lets GoogleTest show Qt texts as readable text in failure reports instead of
// their raw bytes. Found by argument-dependent lookup, so these sit in the
// global namespace beside the Qt types.
inline void PrintTo(const QString &text, std::ostream *os) {
  *os << '"' << text.toUtf8().constData() << '"';
}

inline void PrintTo(const QStringList &texts, std::ostream *os) {
  *os << '{';
  for (int i = 0; i < texts.size(); ++i) {
    *os << (i ? ", " : "") << '"' << texts[i].toUtf8().constData() << '"';
  }
  *os << '}';
}

inline void PrintTo(const QColor &color, std::ostream *os) {
  *os << color.name(QColor::HexArgb).toUtf8().constData();
}

#endif
