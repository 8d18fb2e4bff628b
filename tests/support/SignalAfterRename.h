#ifndef SignalAfterRename_h
#define SignalAfterRename_h

#include <atomic>
#include <csignal>
#include <cstring>

#include <dlfcn.h>
#include <unistd.h>

/**
 * A signal sent to the process right after the first rename that puts a file
 * of one of the given names in place, as a user's signal that comes between
 * that rename and the next. The test program's own rename() stands in for
 * the C library's in every library it loads and passes each call on to it;
 * so this header is included by one test file of a test program only.
 * Armed in a child process that the signal is to end.
 */
namespace Tavi {
  namespace Testing {
    namespace SignalAfterRenameDetail {
      inline const char *names[2] = {nullptr, nullptr};
      inline std::atomic<int> pending(0);

      inline bool named(const char *path) {
        const char *slash = std::strrchr(path, '/');
        const char *name = slash ? slash + 1 : path;
        for (const char *wanted : names) {
          if (wanted && std::strcmp(name, wanted) == 0) return true;
        }
        return false;
      }
    }

    //! The names are file names without folders; they must outlive the process.
    inline void signalAfterRenaming(const char *first, const char *second, int signal) {
      SignalAfterRenameDetail::names[0] = first;
      SignalAfterRenameDetail::names[1] = second;
      SignalAfterRenameDetail::pending.store(signal);
    }
  }
}

extern "C" int rename(const char *from, const char *to) {
  using namespace Tavi::Testing::SignalAfterRenameDetail;
  static const auto passOn =
      reinterpret_cast<int (*)(const char *, const char *)>(::dlsym(RTLD_NEXT, "rename"));
  const int result = passOn(from, to);
  if (result == 0 && pending.load() != 0 && named(to)) {
    ::kill(::getpid(), pending.exchange(0));
  }
  return result;
}

#endif
