/*
 * Walks a saved splitter layout field by field through a QDataStream without keeping the values,
 * and hands the bytes to QSplitter only when that walk found each field present.
 */
#include "SplitterState.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QSplitter>

namespace Tavi {
  namespace {
    const qint32 Marker = 0xff;
    const qint32 LatestVersion = 1;
    const int SizeBytes = int(sizeof(qint32));

    //! Steps over the sizes; false when the list claims more than the bytes left.
    bool skipSizes(QDataStream &stream) {
      quint32 count = 0;
      stream >> count;
      // Dividing the bytes left keeps the test free of overflow: with 10 bytes left at most 2
      // sizes pass, and a passing count times 4 fits an int.
      if (stream.status() != QDataStream::Ok ||
          count > quint64(stream.device()->bytesAvailable()) / SizeBytes) {
        return false;
      }
      const int bytes = int(count) * SizeBytes;
      return stream.skipRawData(bytes) == bytes;
    }
  }


  bool SplitterState::isWhole(const QByteArray &state) {
    QDataStream stream(state);
    qint32 marker = 0;
    qint32 version = 0;
    stream >> marker >> version;
    if (stream.status() != QDataStream::Ok || marker != Marker || version > LatestVersion ||
        !skipSizes(stream)) {
      return false;
    }
    bool collapsible = false;
    qint32 handleWidth = 0;
    bool opaque = false;
    qint32 orientation = 0;
    stream >> collapsible >> handleWidth >> opaque >> orientation;
    if (version >= 1) {
      bool opaqueSet = false;
      stream >> opaqueSet;
    }
    // A failed read leaves its status set for the reads after it, so one check covers all the
    // fields above.
    return stream.status() == QDataStream::Ok;
  }


  bool SplitterState::restore(QSplitter &splitter, const QByteArray &state) {
    return isWhole(state) && splitter.restoreState(state);
  }
}
