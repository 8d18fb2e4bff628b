#ifndef DataFileIo_h
#define DataFileIo_h

#include <sys/uio.h>

#include <QtGlobal>

#include <vector>

class QFile;
class QString;

namespace Tavi {
  /**
   * The byte moves between a cube's data file and memory that the chunk
   * layouts make: whole runs at a file position, or fail with an I/O error
   * that names the file by the name given (the one the user knows), the
   * count, the position and, for a write, the system's reason.
   *
   * Reads move the file's position, which the I/O handler and the cube
   * share: they, and the writes, are called only by the holder of the data
   * file mutex. Writes go through the descriptor at their position and
   * leave the file's position alone. `readAhead` reads at a position of its
   * own and touches nothing else, so that the read-ahead thread may call it
   * at any time.
   */
  namespace DataFileIo {
    void read(QFile &file, const QString &name, qint64 position, char *into, qint64 count);
    //! Fails as `read` would when the file ends before count bytes at the position.
    void requireReadable(const QFile &file, const QString &name, qint64 position, qint64 count);
    void write(QFile &file, const QString &name, qint64 position, const char *from, qint64 count);
    //! Stores the pieces one after another from the position on; gives their byte count.
    qint64 writeGathered(QFile &file, const QString &name, qint64 position,
                         const std::vector<iovec> &pieces);
    //! Reads count bytes at the position through the descriptor; says whether all came.
    bool readAhead(int handle, qint64 position, char *into, int count);
    /**
     * Asks the file system to reserve the blocks of a new cube's DN area,
     * which is written in full before the cube is closed. Only a hint.
     */
    void reserve(QFile &file, qint64 start, qint64 length);
  }
}

#endif
