#ifndef BenchmarkMain_h
#define BenchmarkMain_h

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace Tavi {
  namespace Bench {
    /**
     * Without an installation the source tree stands in for one: a
     * temporary root holds the system preferences and points its data area
     * at data/ (TAVI_SOURCE_DATA_DIR, set by each benchmark's build).
     */
    inline void useSourceTreeRoot(const QTemporaryDir &root) {
      if (!qEnvironmentVariableIsSet("TAVIROOT")) {
        QFile::copy(QString(TAVI_SOURCE_DATA_DIR) + "/TaviPreferences",
                    root.filePath("TaviPreferences"));
        QFile::link(QString(TAVI_SOURCE_DATA_DIR), root.filePath("data"));
        qputenv("TAVIROOT", root.path().toLocal8Bit());
      }
    }

    //! Where the files go: TAVI_BENCH_DIR, else the system's temporary folder.
    inline QString benchFolder() {
      const QByteArray folder = qgetenv("TAVI_BENCH_DIR");
      return folder.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(folder);
    }

    //! One folder in benchFolder() for the whole program's files, removed when it ends.
    inline QTemporaryDir &workFolder() {
      static QTemporaryDir folder(benchFolder() + "/tavi-bench-XXXXXX");
      return folder;
    }

    //! The body of a benchmark program's main(): runs what registerAll registers.
    inline int runBenchmarks(int argc, char **argv, void (*registerAll)()) {
      QTemporaryDir root(QDir::tempPath() + "/tavi-bench-root-XXXXXX");
      useSourceTreeRoot(root);
      benchmark::Initialize(&argc, argv);
      registerAll();
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
      return 0;
    }

    /**
     * The same for benchmarks that load plug-ins: the temporary root gets
     * the built plug-in folder as its lib/, as an installed one has them,
     * before the common set-up makes the rest of it.
     */
    inline void useSourceTreeRootWithPlugins(const QTemporaryDir &root, const QString &pluginFolder) {
      if (!qEnvironmentVariableIsSet("TAVIROOT")) {
        QFile::link(pluginFolder, root.filePath("lib"));
        useSourceTreeRoot(root);
      }
    }

    inline int runBenchmarksWithPlugins(int argc, char **argv, void (*registerAll)(),
                                        const QString &pluginFolder) {
      QTemporaryDir root(QDir::tempPath() + "/tavi-bench-plugins-XXXXXX");
      useSourceTreeRootWithPlugins(root, pluginFolder);
      return runBenchmarks(argc, argv, registerAll);
    }
  }
}

#endif
