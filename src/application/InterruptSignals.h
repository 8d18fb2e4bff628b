#ifndef InterruptSignals_h
#define InterruptSignals_h

namespace Tavi {
  /**
   * A program ended by a signal whose default action ends it (EndingSignals:
   * Ctrl+C, a batch system's kill, a logout, a reader of its output that
   * went away, a CPU time limit, a timer, a user signal) removes the files
   * it was writing under temporary names (TemporaryFileRegistry) and then
   * ends as the signal ends a program, with its status (a core-dumping one
   * still dumps where the limits allow): a new cube or product it was
   * writing is gone, the files that were there before stay, and a cube it
   * had opened read-write stays as its writes left it. Files that change
   * together are renamed with the signals held, so that a signal acts after
   * the last of them (ReplacementFileGroup).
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
