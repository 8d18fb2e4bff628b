#ifndef CubeModelApart_h
#define CubeModelApart_h

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>

#include "CubeModelRun.h"
#include "CubeModelSteps.h"
#include "Preference.h"
#include "TemporaryFolder.h"

namespace Tavi {
  namespace Testing {
    /**
     * The first finding of a sanitizer in what a process wrote to its error
     * stream, without the values it names, so that the same finding reads
     * the same in every run: "CubeIoHandler.cpp:1088: signed integer
     * overflow", "AddressSanitizer: heap-use-after-free" or
     * "ThreadSanitizer: data race".
     */
    inline std::string sanitizerReport(const QByteArray &errors) {
      for (const QByteArray &line : errors.split('\n')) {
        const int runtimeError = line.indexOf(": runtime error: ");
        if (runtimeError >= 0) {
          QByteArray place = line.left(runtimeError);
          place = place.mid(place.lastIndexOf('/') + 1);
          place = place.left(place.lastIndexOf(':'));
          QByteArray what = line.mid(runtimeError + 17);
          const int colon = what.indexOf(':');
          if (colon >= 0) what = what.left(colon);
          return (place + ": " + what).toStdString();
        }
        for (const char *heading : {"ERROR: AddressSanitizer: ", "WARNING: ThreadSanitizer: "}) {
          const int sanitizer = line.indexOf(heading);
          if (sanitizer >= 0) {
            // The sanitizer's name and the kind of its finding, up to the first blank after it.
            QByteArray what = line.mid(sanitizer + line.mid(sanitizer).indexOf(' ') + 1);
            const int space = what.indexOf(' ', what.indexOf(':') + 2);
            return (space > 0 ? what.left(space) : what).toStdString();
          }
        }
      }
      return "";
    }

    namespace ModelApart {
      //! What a child process sent: its progress and verdict, and its error stream.
      struct Received {
        std::string messages;
        QByteArray errors;
        bool hung = false;
      };

      //! Runs the steps and sends each step's number, then the verdict; never returns.
      [[noreturn]] inline void runChild(const ModelSequence &steps, const QString &folder,
                                        int messages, int errors) {
        // What the child says on its error stream goes to the verdict, not to the test's
        // report; through a pipe, which writes that fail past a file offset do not touch.
        dup2(errors, STDERR_FILENO);
        close(errors);
        // A child outlives no parent: a hung one would go on for ever.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A crash is reported by the verdict; a core file of it would only take time.
        const rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        const auto send = [&](const void *bytes, size_t count) {
          const char *next = static_cast<const char *>(bytes);
          while (count > 0) {
            const ssize_t sent = ::write(messages, next, count);
            if (sent < 0 && errno == EINTR) continue;
            if (sent <= 0) _exit(3);
            next += sent;
            count -= size_t(sent);
          }
        };
        const auto sendNumber = [&](std::int32_t number) { send(&number, sizeof(number)); };
        const auto sendText = [&](const std::string &text) {
          sendNumber(std::int32_t(text.size()));
          send(text.data(), text.size());
        };
        ModelRun run;
        run.setProgress([&](int step) { sendNumber(step); });
        const ModelVerdict verdict = run.run(steps, folder);
        sendNumber(-1);
        sendNumber(verdict.failed);
        sendNumber(verdict.step);
        sendText(verdict.kind);
        sendText(verdict.detail);
        std::fflush(nullptr);
        // Not the parent's exit: its folders and its test report are its own.
        _exit(0);
      }

      //! Reads both pipes until the child closes them, or until the deadline.
      inline Received receive(int messages, int errors,
                              std::chrono::steady_clock::time_point deadline) {
        Received received;
        bool messagesOpen = true, errorsOpen = true;
        char bytes[4096];
        while (messagesOpen || errorsOpen) {
          const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
              deadline - std::chrono::steady_clock::now());
          if (left.count() <= 0) {
            received.hung = true;
            break;
          }
          pollfd ready[2] = {{messagesOpen ? messages : -1, POLLIN, 0},
                             {errorsOpen ? errors : -1, POLLIN, 0}};
          const int polled = poll(ready, 2, int(left.count()));
          if (polled < 0 && errno == EINTR) continue;
          if (polled <= 0) continue;
          for (int i = 0; i < 2; i++) {
            if (ready[i].fd < 0 || ready[i].revents == 0) continue;
            const ssize_t count = ::read(ready[i].fd, bytes, sizeof(bytes));
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) {
              (i == 0 ? messagesOpen : errorsOpen) = false;
            }
            else if (i == 0) {
              received.messages.append(bytes, size_t(count));
            }
            else if (received.errors.size() < 1 << 20) {
              received.errors.append(bytes, int(count));
            }
          }
        }
        return received;
      }

      //! The verdict the child sent, or what its end says when it sent none.
      inline ModelVerdict verdictOf(const Received &received, int status, int timeoutSeconds) {
        size_t at = 0;
        const std::string &bytes = received.messages;
        const auto number = [&](std::int32_t &value) {
          if (at + sizeof(value) > bytes.size()) return false;
          std::memcpy(&value, bytes.data() + at, sizeof(value));
          at += sizeof(value);
          return true;
        };
        const auto text = [&](std::string &value) {
          std::int32_t size = 0;
          if (!number(size) || size < 0 || at + size_t(size) > bytes.size()) return false;
          value.assign(bytes.data() + at, size_t(size));
          at += size_t(size);
          return true;
        };
        const std::string report = sanitizerReport(received.errors);
        const std::string errors = received.errors.left(4000).toStdString();
        ModelVerdict verdict;
        std::int32_t value = 0, lastStep = 0;
        while (number(value)) {
          if (value >= 0) {
            lastStep = value;
            continue;
          }
          std::int32_t failed = 0, step = 0;
          if (number(failed) && number(step) && text(verdict.kind) && text(verdict.detail)) {
            verdict.failed = failed != 0;
            verdict.step = step;
            // A sanitizer that only warns lets the child finish: its report still fails the run.
            if (!verdict.failed && !report.empty()) {
              verdict = ModelVerdict{true, lastStep, "a sanitizer reported " + report, errors};
            }
            return verdict;
          }
          break;
        }
        verdict.failed = true;
        verdict.step = lastStep;
        if (received.hung) {
          verdict.kind = "the sequence did not end within " + std::to_string(timeoutSeconds) + " s";
        }
        else if (WIFSIGNALED(status)) {
          verdict.kind = "the process died of signal " + std::to_string(WTERMSIG(status)) + " (" +
                         strsignal(WTERMSIG(status)) + ")";
        }
        else {
          verdict.kind = "the process ended with status " + std::to_string(WEXITSTATUS(status)) +
                         " before its verdict";
        }
        if (!report.empty()) {
          verdict.kind += ": " + report;
        }
        verdict.detail = errors;
        return verdict;
      }
    }

    /**
     * Runs a sequence in a child process, so that a sequence that crashes
     * the engine ends only the child: its verdict then says so and names the
     * step that was running, and it can be shrunk like any other. The child
     * tells the parent each step it begins and, at the end, its verdict; one
     * that has not ended after the timeout is killed, since a write into
     * freed memory can break a lock as well as crash.
     */
    inline ModelVerdict runApart(const ModelSequence &steps, int timeoutSeconds) {
      int messages[2], errors[2];
      if (pipe(messages) != 0) {
        return ModelVerdict{true, 0, "the test cannot make a pipe", ""};
      }
      if (pipe(errors) != 0) {
        close(messages[0]);
        close(messages[1]);
        return ModelVerdict{true, 0, "the test cannot make a pipe", ""};
      }
      // Read once here, not again by every child.
      Preference::Preferences();
      // The folder is the parent's, so that it goes even when the child crashes.
      const TemporaryFolder folder;
      std::fflush(nullptr);
      const pid_t child = fork();
      if (child == 0) {
        close(messages[0]);
        close(errors[0]);
        ModelApart::runChild(steps, folder.path(), messages[1], errors[1]);
      }
      close(messages[1]);
      close(errors[1]);
      if (child < 0) {
        close(messages[0]);
        close(errors[0]);
        return ModelVerdict{true, 0, "the test cannot start a child process", ""};
      }
      const auto deadline =
          std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
      const ModelApart::Received received = ModelApart::receive(messages[0], errors[0], deadline);
      if (received.hung) {
        kill(child, SIGKILL);
      }
      close(messages[0]);
      close(errors[0]);
      int status = 0;
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      return ModelApart::verdictOf(received, status, timeoutSeconds);
    }
  }
}

#endif
