#ifndef FuzzEnvironment_h
#define FuzzEnvironment_h

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <QByteArray>
#include <QString>

namespace Tavi {
  class Pvl;

  namespace Fuzzing {
    /**
     * What every fuzz target shares: a private TAVIROOT and HOME made once
     * per process (so preferences and data areas resolve as in the tests, and
     * nothing of the user's own installation is read), a scratch folder for
     * inputs that the library only takes as files, and the way a target
     * reports a broken promise (an abort, which libFuzzer records as a crash
     * with the input that caused it).
     */
    class FuzzEnvironment {
      public:
        static void prepare();
        /**
         * prepare() with the private folders on the memory file system
         * (/dev/shm) when there is one and no TMPDIR names another: for a
         * target whose every input writes, syncs and removes many files
         * (settings, a project folder), which on a disk's file system cost
         * more than the input's own work. The same reads, writes, syncs and
         * renames run there; a sync returns at once.
         */
        static void prepareInMemory();
        //! prepare(), with toolkit failures recorded silently for failed_c and reset_c.
        static void prepareToolkit();
        //! Places the built projection plug-ins and their registry in the private TAVIROOT's lib/.
        static void installProjectionPlugins();
        /**
         * Registers the library's adaptive matcher ("Gruen", whose routine
         * lies in the library itself) in the private TAVIROOT's lib/, as the
         * measuring widgets' default registration template names it.
         */
        static void installAdaptiveMatcher();

        static std::string text(const uint8_t *data, size_t size);
        //! A hash of the input, to seed the choices a target makes for it.
        static uint64_t hashOf(const uint8_t *data, size_t size);
        //! Reads the input as PVL text; false when the reader refuses it.
        static bool readLabel(const uint8_t *data, size_t size, Pvl &label);
        static QString writeScratchFile(const QString &name, const uint8_t *data, size_t size);
        static QString writeScratchFile(const QString &name, const std::string &bytes);
        static QString scratchFolder();
        //! The whole file, or nothing when it cannot be read.
        static QByteArray contents(const QString &path);
        //! Lets the global pool's tasks end and the events they posted be delivered,
        //! until the pool stays idle through three rounds.
        static void settlePool();

        //! The parts of an input that holds several texts, separated by lines of "%%".
        static std::vector<std::string> parts(const std::string &text, size_t count);

        [[noreturn]] static void fail(const std::string &what, const std::string &detail);
    };
  }
}

#endif
