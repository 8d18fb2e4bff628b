#ifndef KernelFileWriter_h
#define KernelFileWriter_h

#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tavi {
  namespace Testing {
    /**
     * Puts a kernel's whole content into its file so that programs reading
     * the kernel meanwhile (runs side by side that share one kernels folder)
     * read the old file or the new one, never a part: a file that already
     * holds the content is left untouched, and any other is written under a
     * new name beside it, synced and renamed over it once complete, as every
     * other new file is, so that after a power cut the name leads to the
     * whole kernel. Plain C++ and POSIX.
     */
    class KernelFileWriter {
      public:
        //! Writes the bytes as the file's content and returns the path.
        static std::string write(const std::string &path, const std::string &bytes) {
          if (holds(path, bytes)) {
            return path;
          }
          std::string made;
          const int descriptor = createBeside(path, made);
          if (descriptor < 0) {
            fail(path);
          }
          const bool written = writeAll(descriptor, bytes) &&
                               (::fsync(descriptor) == 0 || errno == EINVAL);
          const bool closed = ::close(descriptor) == 0;
          if (!written || !closed || ::rename(made.c_str(), path.c_str()) != 0) {
            ::unlink(made.c_str());
            fail(path);
          }
          return path;
        }

      private:
        static bool holds(const std::string &path, const std::string &bytes) {
          struct stat status;
          if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
              status.st_size != static_cast<off_t>(bytes.size())) {
            return false;
          }
          std::ifstream stream(path, std::ios::binary);
          const std::string held((std::istreambuf_iterator<char>(stream)),
                                 std::istreambuf_iterator<char>());
          return stream && held == bytes;
        }

        //! A new file of a name no other file has, beside the path; its descriptor or -1.
        static int createBeside(const std::string &path, std::string &made) {
          for (int attempt = 0; attempt < 100; attempt++) {
            made = path + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
            const int descriptor =
                ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (descriptor >= 0 || errno != EEXIST) {
              return descriptor;
            }
          }
          return -1;
        }

        static bool writeAll(int descriptor, const std::string &bytes) {
          const char *next = bytes.data();
          size_t left = bytes.size();
          while (left > 0) {
            const ssize_t written = ::write(descriptor, next, left);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return false;
            next += written;
            left -= static_cast<size_t>(written);
          }
          return true;
        }

        [[noreturn]] static void fail(const std::string &path) {
          throw std::runtime_error("cannot write the kernel " + path);
        }
    };
  }
}

#endif
