#ifndef SplitterState_h
#define SplitterState_h

class QByteArray;
class QSplitter;

namespace Tavi {
  /**
   * A splitter's saved layout, as QSplitter::saveState writes it into a
   * settings file, checked before Qt reads it back. Qt makes room for as
   * many sizes as the stored list claims before reading any of them, so a
   * damaged file whose list claims billions of entries would end the program
   * on a failed allocation. A state that does not hold every field it
   * claims is refused, and the splitter keeps the layout it has, as when no
   * state was stored.
   *
   * The layout, in QDataStream's big-endian form: the marker 0xff (int),
   * the version (int, at most 1), the sizes (a count, then one int each),
   * whether children collapse (bool), the handle width (int), whether it
   * resizes opaquely (bool), the orientation (int), and from version 1 on a
   * last bool. Bytes past these are left to Qt, which reads no further.
   */
  class SplitterState {
    public:
      //! Whether the state holds every field of its version, no list claiming more than its bytes.
      static bool isWhole(const QByteArray &state);
      //! Restores a whole state; any other leaves the splitter as it is and gives false.
      static bool restore(QSplitter &splitter, const QByteArray &state);
  };
}

#endif
