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

      /**
       * Where a Qt 4.8 stream's pen, brush or colour that starts at start ends
       * in the bytes, or -1 when its counts run past their end. Qt's own
       * readers size their dash and gradient-stop lists from the counts before
       * reading them, so a count from outside is checked against the bytes
       * first. Texture brushes (pictures) are no part of a curve and do not fit.
       */
      static qint64 colorEnd(const QByteArray &bytes, qint64 start);
      static qint64 brushEnd(const QByteArray &bytes, qint64 start);
      static qint64 penEnd(const QByteArray &bytes, qint64 start);
      //! A symbol block: brush, pen, size and style.
      static qint64 symbolEnd(const QByteArray &bytes, qint64 start);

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
          /**
           * Reads a block through the stream function; a block that ends early is
           * truncated. The layout check runs first on the block's bytes and gives
           * where its values end, or -1 when they do not fit in it.
           */
          template <typename Read>
          void block(Read read, qint64 (*layout)(const QByteArray &bytes, qint64 start)) {
            const QByteArray bytes = take(length());
            if (layout(bytes, 0) < 0) truncated();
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
