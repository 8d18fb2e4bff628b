#ifndef WriteBackSchedule_h
#define WriteBackSchedule_h

#include <QtGlobal>

namespace Tavi {
  /**
   * Starts the write-back of a new file's bytes while the writing goes on,
   * so that the sync before the file takes its name finds little left to
   * do: the kernel otherwise keeps a file of a few hundred megabytes in the
   * page cache until it is synced, and the computing and the disk's work
   * add up instead of overlapping. The writer tells the schedule each range
   * it has written; once a step of bytes has gathered, the write-back of
   * the span they lie in is started (Linux's sync_file_range with
   * SYNC_FILE_RANGE_WRITE), which returns without waiting for the disk
   * unless the disk's queue is full, when it holds the writer to the disk's
   * pace. Nothing is made durable here: that stays the sync's work. Where
   * the system or the file system cannot do it, the schedule stops asking,
   * silently.
   *
   * The descriptor is the caller's and must stay open while the schedule
   * lives. One thread at a time: the schedule of a cube's data file is
   * used by the holder of its data file mutex only.
   */
  class WriteBackSchedule {
    public:
      //! The bytes gathered before a write-back is started.
      static const qint64 step = 8 * 1024 * 1024;

      explicit WriteBackSchedule(int descriptor);

      WriteBackSchedule(const WriteBackSchedule &) = delete;
      WriteBackSchedule &operator=(const WriteBackSchedule &) = delete;

      //! Count bytes were written from the position on.
      void written(qint64 position, qint64 count);

    private:
      //! Starts the write-back of the gathered span and gathers anew.
      void start();

      int m_descriptor;
      bool m_supported;
      //! The span of the ranges written since the last start, and their bytes.
      qint64 m_first;
      qint64 m_end;
      qint64 m_gathered;
  };
}

#endif
