#ifndef FileSizeSignal_h
#define FileSizeSignal_h

namespace Tavi {
  /**
   * The signal the system sends a process whose write passes its file size
   * limit (ulimit -f) ends the process by default: no message, and every
   * edit not yet saved is gone. The programs' application objects ignore it,
   * so that such a write fails with its I/O error, as on a full disk, which
   * the program reports and after which the user can save elsewhere.
   *
   * The disposition is the whole process's and is inherited by the
   * programs it starts; it is set on the thread that makes the application
   * object, before any other thread of the program runs.
   */
  class FileSizeSignal {
    public:
      static void ignore();

    private:
      FileSizeSignal() = delete;
  };
}

#endif
