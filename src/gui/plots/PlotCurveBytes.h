#ifndef PlotCurveBytes_h
#define PlotCurveBytes_h

#include <QByteArray>
#include <QDataStream>
#include <QString>

namespace Tavi {
  /**
   * The primitives of the plot-curve exchange format, shared by its two
   * layers: little-endian 32-bit integers and doubles, UTF-8 texts and Qt
   * data-stream blocks behind their byte length. The blocks are streams of
   * Qt 4.8's version (big-endian), since programs that exchange curves on
   * one display read each other's bytes.
   *
   * The reader never reads past the end of its bytes: a length or count
   * that does so is refused as a truncated byte array, before anything is
   * read for it.
   */
  class PlotCurveBytes {
    public:
      class Writer {
        public:
          void raw(const char *text);
          void integer(qint32 value);
          void real(double value);
          void text(const QString &text);
          //! Appends the block's byte length and the bytes the stream function wrote.
          template <typename Fill>
          void block(Fill fill) {
            QByteArray bytes;
            {
              QDataStream stream(&bytes, QIODevice::WriteOnly);
              stream.setVersion(QDataStream::Qt_4_8);
              fill(stream);
            }
            integer(bytes.size());
            m_bytes.append(bytes);
          }
          const QByteArray &bytes() const;

        private:
          QByteArray m_bytes;
      };

      class Reader {
        public:
          explicit Reader(const QByteArray &bytes);
          //! Checks that the bytes go on with the header, with the format's two messages.
          void header(const char *header);
          qint32 integer();
          double real();
          QString text();
          //! A count of items of at least itemSize bytes each, refused when they cannot all follow.
          qint32 count(int itemSize);
          //! Reads a block through the stream function; a block that ends early is truncated.
          template <typename Read>
          void block(Read read) {
            const QByteArray bytes = take(length());
            QDataStream stream(bytes);
            stream.setVersion(QDataStream::Qt_4_8);
            read(stream);
            if (stream.status() != QDataStream::Ok) truncated();
          }
          QByteArray rest() const;

        private:
          qint32 length();
          QByteArray take(qint64 size);
          [[noreturn]] static void truncated();

          QByteArray m_bytes;
          qint64 m_position;
      };
  };
}

#endif
