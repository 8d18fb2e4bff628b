#ifndef InterruptSignals_h
#define InterruptSignals_h

namespace Tavi {
  /**
   * A program interrupted (Ctrl+C, SIGINT), told to end (SIGTERM, a batch
   * system's kill) or left by its terminal (SIGHUP, a logout) removes the
   * files it was writing under temporary names (TemporaryFileRegistry)
   * and then ends as the signal ends a program, with its status: a new cube
   * or product it was writing is gone, the files that were there before
   * stay, and a cube it had opened read-write stays as its writes left it.
   *
   * A signal the program was started ignoring (nohup, a background job)
   * stays ignored, and one another part of the process handles is left to
   * it. The dispositions are the whole process's; they are set on the
   * thread that makes the application object, before any other thread of
   * the program runs, and a program it starts begins with the system's own.
   */
  class InterruptSignals {
    public:
      static void install();

    private:
      InterruptSignals() = delete;
  };
}

#endif
