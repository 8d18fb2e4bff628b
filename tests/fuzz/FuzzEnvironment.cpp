/*
 * Gives each fuzz target a temporary folder with its own preferences file, and points the
 * process's environment variables at it. One static folder pointer carries the shared state:
 * prepare() sets it, and the scratch and plug-in helpers dereference it unchecked, so prepare()
 * has to run first. The other helpers cut, hash or parse the raw input, or let background work
 * finish. Setup steps that are checked end in fail(), which stops the process instead of returning
 * an error.
 */
#include "FuzzEnvironment.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThreadPool>

#include "IException.h"
#include "NaifToolkit.h"
#include "Pvl.h"

namespace Tavi {
  namespace Fuzzing {
    namespace {
      // Null until prepare() runs; the exit handler registered there deletes the folder.
      QTemporaryDir *theFolder = nullptr;

      // The data folder is joined in as an adjacent literal, so TAVI_BASE_DATA_DIR must expand to
      // a quoted string.
      QByteArray systemPreferences() {
        return "Group = ErrorFacility\n"
               "  FileLine = Off\n"
               "  Format = Standard\n"
               "End_Group\n"
               "Group = DataDirectory\n"
               "  Base = \"" TAVI_BASE_DATA_DIR "\"\n"
               "  Temporary = .\n"
               "End_Group\n"
               "Group = Performance\n"
               "  GlobalThreads = 1\n"
               "  CubeWriteThread = Never\n"
               "End_Group\n"
               "Group = UserInterface\n"
               "  ProgressBar = Off\n"
               "  ProgressBarPercent = 10\n"
               "  HistoryRecording = Off\n"
               "End_Group\n"
               "Group = SessionLog\n"
               "  TerminalOutput = Off\n"
               "  FileOutput = Off\n"
               "  FileName = print.prt\n"
               "  FileAccess = Append\n"
               "End_Group\n"
               "End\n";
      }

      // Makes the parent folders first, because QFile creates none, and truncates, so a shorter
      // input leaves no tail of a longer one written under the same name.
      void writeOrDie(const QString &path, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size()) {
          FuzzEnvironment::fail("cannot write the scratch file", path.toStdString());
        }
      }
    }

    // Later calls return at once, so the other prepare functions can call it freely.
    void FuzzEnvironment::prepare() {
      if (theFolder) {
        return;
      }
      theFolder = new QTemporaryDir(QDir::tempPath() + "/tavi-fuzz-XXXXXX");
      if (!theFolder->isValid()) {
        fail("cannot create the fuzzing environment", QDir::tempPath().toStdString());
      }
      const QString root = theFolder->path() + "/root";
      const QString home = theFolder->path() + "/home";
      QDir().mkpath(home + "/.Tavi");
      // scratchFolder() reads theFolder, so this works only after the assignment above.
      QDir().mkpath(scratchFolder());
      writeOrDie(root + "/TaviPreferences", systemPreferences());
      setenv("TAVIROOT", root.toLocal8Bit().constData(), 1);
      setenv("HOME", home.toLocal8Bit().constData(), 1);
      setenv("LANG", "en_US", 1);
      // The folder goes when the process ends normally; a crash leaves it
      // for inspection beside the crashing input.
      std::atexit([] { delete theFolder; theFolder = nullptr; });
    }

    void FuzzEnvironment::prepareInMemory() {
      const QFileInfo memory("/dev/shm");
      // TMPDIR has to be set before prepare(), which takes its place from QDir::tempPath(); once
      // the folder exists, this no longer moves it.
      if (qEnvironmentVariableIsEmpty("TMPDIR") && memory.isDir() && memory.isWritable()) {
        qputenv("TMPDIR", "/dev/shm");
      }
      prepare();
    }

    void FuzzEnvironment::prepareToolkit() {
      prepare();
      // Under RETURN a toolkit error comes back to the caller instead of ending the process, and
      // stays signalled until it is reset.
      erract_c("SET", 0, const_cast<char *>("RETURN"));
      errprt_c("SET", 0, const_cast<char *>("NONE"));
    }

    void FuzzEnvironment::installProjectionPlugins() {
      const QString lib = theFolder->path() + "/root/lib";
      QDir().mkpath(lib);
      for (const char *name : {"Projection.plugin", "libtaviprojections.so"}) {
        const QString built = QString(TAVI_PLUGIN_BUILD_DIR) + "/" + name;
        // QFile::link does not replace an existing name, so a second call in one process would end
        // in fail().
        if (!QFile::link(built, lib + "/" + name)) {
          fail("cannot place the projection plug-ins", built.toStdString());
        }
      }
    }

    void FuzzEnvironment::installAdaptiveMatcher() {
      const QString lib = theFolder->path() + "/root/lib";
      QDir().mkpath(lib);
      // Removing an earlier link lets this be called again; a missing one is no error.
      QFile::remove(lib + "/libtavi.so");
      if (!QFile::link(TAVI_FUZZ_TAVI_LIBRARY, lib + "/libtavi.so")) {
        fail("cannot place the library as a plug-in", TAVI_FUZZ_TAVI_LIBRARY);
      }
      writeOrDie(lib + "/AutoReg.plugin",
                 "Group = Gruen\n  Library = tavi\n  Routine = GruenPlugin\nEnd_Group\nEnd\n");
    }

    std::string FuzzEnvironment::text(const uint8_t *data, size_t size) {
      return std::string(reinterpret_cast<const char *>(data), size);
    }

    // Depends only on the bytes and their order, so a replayed input makes the same choices;
    // unsigned overflow simply wraps.
    uint64_t FuzzEnvironment::hashOf(const uint8_t *data, size_t size) {
      uint64_t hash = 1469598103934665603ULL;
      for (size_t i = 0; i < size; i++) {
        hash = (hash ^ data[i]) * 1099511628211ULL;
      }
      return hash;
    }

    bool FuzzEnvironment::readLabel(const uint8_t *data, size_t size, Pvl &label) {
      try {
        std::istringstream in(text(data, size));
        in >> label;
        return true;
      }
      catch (IException &) {
        return false;
      }
    }

    // Yields exactly count parts: with count 2, "a", "b" and "c" joined by separators give "a" and
    // the rest uncut, separator included; with count 3, a lone "a" gives "a" and two empty
    // strings.
    std::vector<std::string> FuzzEnvironment::parts(const std::string &text, size_t count) {
      const std::string separator = "\n%%\n";
      std::vector<std::string> result;
      size_t start = 0;
      while (result.size() + 1 < count) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos) {
          break;
        }
        result.push_back(text.substr(start, end - start));
        start = end + separator.size();
      }
      result.push_back(start <= text.size() ? text.substr(start) : std::string());
      result.resize(count);
      return result;
    }

    QString FuzzEnvironment::scratchFolder() {
      return theFolder->path() + "/scratch";
    }

    QByteArray FuzzEnvironment::contents(const QString &path) {
      QFile file(path);
      // If opening fails, readAll() returns an empty array, so a missing file looks like an empty
      // one.
      file.open(QFile::ReadOnly);
      return file.readAll();
    }

    void FuzzEnvironment::settlePool() {
      for (int quiet = 0; quiet < 3;) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        // A delivered event may start new tasks, so a busy pool sets the count back to 0: after 1,
        // 2, busy, three more idle rounds are needed.
        quiet = QThreadPool::globalInstance()->activeThreadCount() == 0 ? quiet + 1 : 0;
      }
    }

    QString FuzzEnvironment::writeScratchFile(const QString &name, const uint8_t *data,
                                              size_t size) {
      const QString path = scratchFolder() + "/" + name;
      writeOrDie(path, QByteArray(reinterpret_cast<const char *>(data), int(size)));
      return path;
    }

    QString FuzzEnvironment::writeScratchFile(const QString &name, const std::string &bytes) {
      return writeScratchFile(name, reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    }

    // abort() unwinds nothing, so a target's catch blocks cannot swallow a finding; the text
    // prints only up to its first null byte.
    void FuzzEnvironment::fail(const std::string &what, const std::string &detail) {
      std::fprintf(stderr, "FUZZ FINDING: %s\n%s\n", what.c_str(), detail.c_str());
      std::abort();
    }
  }
}
