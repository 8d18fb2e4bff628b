#ifndef CubeModelApart_h
#define CubeModelApart_h

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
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

    /**
     * Runs a sequence in a child process, so that a sequence that crashes
     * the engine ends only the child: its verdict then says so and names the
     * step that was running, and it can be shrunk like any other. The child
     * tells the parent each step it begins and, at the end, its verdict; one
     * that has not ended after the timeout is killed.
     */
    inline ModelVerdict runApart(const ModelSequence &steps, int timeoutSeconds) {
      int channel[2];
      if (pipe(channel) != 0) {
        return ModelVerdict{true, 0, "the test cannot make a pipe", ""};
      }
      // Read once here, not again by every child.
      Preference::Preferences();
      // The folder is the parent's, so that it goes even when the child crashes.
      const TemporaryFolder folder;
      std::fflush(nullptr);
      const pid_t child = fork();
      const QString errorsPath = folder.filePath("errors.txt");
      if (child == 0) {
        close(channel[0]);
        // What the child says on its error stream goes into the verdict, not the test's report.
        const int errors =
            open(errorsPath.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (errors >= 0) {
          dup2(errors, STDERR_FILENO);
          close(errors);
        }
        // A child outlives no parent: a hung one would go on for ever.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A crash is reported by the verdict; a core file of it would only take time.
        const rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        const auto send = [&](const void *bytes, size_t count) {
          const char *next = static_cast<const char *>(bytes);
          while (count > 0) {
            const ssize_t sent = ::write(channel[1], next, count);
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
        const ModelVerdict verdict = run.run(steps, folder.path());
        sendNumber(-1);
        sendNumber(verdict.failed);
        sendNumber(verdict.step);
        sendText(verdict.kind);
        sendText(verdict.detail);
        std::fflush(nullptr);
        // Not the parent's exit: its folders and its test report are its own.
        _exit(0);
      }
      close(channel[1]);
      // A sequence that hangs (a lock broken by a write into freed memory, say) is ended.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
      bool hung = false;
      std::string received;
      char bytes[4096];
      for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready = {channel[0], POLLIN, 0};
        const int polled = left.count() > 0 ? poll(&ready, 1, int(left.count())) : 0;
        if (polled < 0 && errno == EINTR) continue;
        if (polled == 0) {
          hung = true;
          kill(child, SIGKILL);
          break;
        }
        const ssize_t count = ::read(channel[0], bytes, sizeof(bytes));
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        received.append(bytes, size_t(count));
      }
      close(channel[0]);
      int status = 0;
      while (child > 0 && waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }

      size_t at = 0;
      const auto number = [&](std::int32_t &value) {
        if (at + sizeof(value) > received.size()) return false;
        std::memcpy(&value, received.data() + at, sizeof(value));
        at += sizeof(value);
        return true;
      };
      const auto text = [&](std::string &value) {
        std::int32_t size = 0;
        if (!number(size) || size < 0 || at + size_t(size) > received.size()) return false;
        value.assign(received.data() + at, size_t(size));
        at += size_t(size);
        return true;
      };
      const QByteArray errors = contentsOf(errorsPath);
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
          const std::string report = sanitizerReport(errors);
          if (!verdict.failed && !report.empty()) {
            verdict = ModelVerdict{true, lastStep, "a sanitizer reported " + report,
                                   errors.left(4000).toStdString()};
          }
          return verdict;
        }
        break;
      }
      verdict.failed = true;
      verdict.step = lastStep;
      if (child < 0) {
        verdict.kind = "the test cannot start a child process";
      }
      else if (hung) {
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
      const std::string report = sanitizerReport(errors);
      if (!report.empty()) {
        verdict.kind += ": " + report;
      }
      verdict.detail = errors.left(4000).toStdString();
      return verdict;
    }
  }
}

#endif
