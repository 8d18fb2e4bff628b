#ifndef TemporaryFileRegistry_h
#define TemporaryFileRegistry_h

#include <QString>

namespace Tavi {
  /**
   * The names of the files this process is writing under a temporary name
   * (a new cube or product beside its final name, until it is renamed into
   * place), so that a program ended by a signal can remove them before it
   * goes: removeAll() is called from a signal handler, where no lock may be
   * taken and no memory allocated or freed.
   *
   * Invariants:
   * - The names live in slots of fixed blocks. The first block is static; a
   *   block added when every slot is taken is linked on by a compare and
   *   exchange and never freed, so a walk of the chain never meets freed
   *   memory. No lock is taken anywhere: slots are claimed and released by
   *   atomic operations, which are lock-free on the platforms built for.
   * - A slot holds a record (the process id of the maker and the name in
   *   the file system's encoding) that is complete before it is published
   *   and not changed afterwards. The Registration that published it owns
   *   it and frees it when it takes it out of its slot, unless removal has
   *   begun, when a handler on another thread may still be reading it and
   *   the record is left for the ending process.
   * - A name is recorded before its file is made, so that no made file goes
   *   unrecorded; a name may therefore lead to no file yet, or to none any
   *   more once the file was renamed into place and not yet forgotten, both
   *   an unlink that finds nothing. The holder makes its file with O_EXCL
   *   and forgets the name at once when another file had it, so that only
   *   a signal in that moment could meet a file not its own.
   * - removeAll() removes only the files recorded by this process, not
   *   those a forked parent recorded before the fork.
   * - Registrations are made and dropped on any thread, each one by one
   *   thread at a time; removeAll() runs on whichever thread the signal
   *   interrupts, and the others run on until the process ends.
   */
  class TemporaryFileRegistry {
    public:
      //! Where one name is recorded; its layout is the registry's own.
      struct Slot;

      /**
       * A recorded name, forgotten when it goes. Its file is the holder's to
       * rename or remove; the registry only removes it when the process is
       * ended by a signal.
       */
      class Registration {
        public:
          explicit Registration(const QString &path);
          ~Registration();

          Registration(const Registration &) = delete;
          Registration &operator=(const Registration &) = delete;

          /**
           * The file of the name exists now. When removal began meanwhile
           * (a signal on another thread), the handler may have looked for
           * the file before it was made, so it is removed here.
           */
          void fileMade() const;

        private:
          Slot *m_slot;
      };

      /**
       * Removes every file this process recorded and that is still
       * recorded. Async-signal-safe; once called, records are no longer
       * freed.
       */
      static void removeAll();

      /**
       * Marks removal begun without removing anything yet: from then on no
       * record is freed, and a file made is removed at once. Async-signal-safe.
       */
      static void beginRemoval();
      //! Whether removal has begun (a signal is ending the program).
      static bool removalBegun();

    private:
      TemporaryFileRegistry() = delete;
  };
}

#endif
