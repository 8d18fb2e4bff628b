#ifndef CubeLabelText_h
#define CubeLabelText_h

#include <QByteArray>
#include <QString>

namespace Tavi {
  namespace Testing {
    //! The core of an attached cube label written by hand, as damaged or odd as a test needs.
    struct CoreText {
      //! The whole StartByte line, or empty for none.
      QString startByteLine;
      QString format;
      qint64 tileSamples;
      qint64 tileLines;
      int samples;
      int lines;
      int bands;
      QString type = "SignedWord";
      QString byteOrder = "Msb";
      QString base = "0.0";
      QString multiplier = "1.0";
    };

    //! The label text of a cube with a 1024-byte label area, without its padding.
    inline QByteArray coreLabelText(const CoreText &core) {
      return QString("Object = TaviCube\n"
                     "  Object = Core\n"
                     "%1"
                     "    Format = %2\n"
                     "    TileSamples = %3\n"
                     "    TileLines = %4\n"
                     "    Group = Dimensions\n"
                     "      Samples = %5\n"
                     "      Lines = %6\n"
                     "      Bands = %7\n"
                     "    End_Group\n"
                     "    Group = Pixels\n"
                     "      Type = %8\n"
                     "      ByteOrder = %9\n"
                     "      Base = %10\n"
                     "      Multiplier = %11\n"
                     "    End_Group\n"
                     "  End_Object\n"
                     "End_Object\n"
                     "Object = Label\n"
                     "  Bytes = 1024\n"
                     "End_Object\n"
                     "End\n")
          .arg(core.startByteLine, core.format)
          .arg(core.tileSamples)
          .arg(core.tileLines)
          .arg(core.samples)
          .arg(core.lines)
          .arg(core.bands)
          .arg(core.type, core.byteOrder, core.base, core.multiplier)
          .toLatin1();
    }
  }
}

#endif
