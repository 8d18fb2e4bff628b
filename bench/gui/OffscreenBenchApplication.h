#ifndef OffscreenBenchApplication_h
#define OffscreenBenchApplication_h

#include <memory>

#include <QApplication>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include "../BenchmarkMain.h"

namespace Tavi {
  namespace Bench {
    /**
     * The widget benchmarks' application: offscreen, with the source tree
     * standing in for an installation and a temporary home folder, so that
     * no stored settings of the user's reach a run. Made first in main() and
     * kept to its end; it owns both temporary folders, which outlive the
     * application it holds.
     */
    class OffscreenBenchApplication {
      public:
        //! pluginFolder: the built plug-ins, given to the stand-in installation; empty for none.
        OffscreenBenchApplication(int &argc, char **argv, const QString &pluginFolder = QString())
            : m_root(QDir::tempPath() + "/tavi-bench-plugins-XXXXXX") {
          qputenv("QT_QPA_PLATFORM", "offscreen");
          if (pluginFolder.isEmpty()) {
            useSourceTreeRoot(m_root);
          }
          else {
            useSourceTreeRootWithPlugins(m_root, pluginFolder);
          }
          qputenv("HOME", m_home.path().toUtf8());
          m_application = std::make_unique<QApplication>(argc, argv);
        }

        //! A file in the temporary home folder.
        QString homeFilePath(const QString &name) const { return m_home.filePath(name); }

      private:
        QTemporaryDir m_root;
        QTemporaryDir m_home;
        std::unique_ptr<QApplication> m_application;
    };
  }
}

#endif
