// One of the six XML files of a project folder (project.xml, history.xml,
// warnings.xml, directory.xml, the image list's images.xml or the network
// list's controlNetworks.xml, chosen by the input's first byte) replaced by
// the rest of the input, in a copy of a folder the library saved itself,
// opened into a fresh project whose history and warning trees are shown.
// Errors (IException) are the only allowed outcome besides success. What
// opens is saved in place (a refused save is allowed); the saved folder is
// opened into another fresh project, which must open it and save it in place
// again into the same XML files.
#include <cstdlib>

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSet>

#include "Directory.h"
#include "FileName.h"
#include "FuzzEnvironment.h"
#include "IException.h"
#include "Project.h"
#include "ProjectSample.h"

using namespace Tavi;
using Tavi::Fuzzing::FuzzEnvironment;
using Tavi::Fuzzing::ProjectSample;

namespace {
  QString folder(const QString &name) {
    return FuzzEnvironment::scratchFolder() + "/" + name;
  }

  void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    if (!file.open(QFile::WriteOnly | QFile::Truncate) || file.write(bytes) != bytes.size()) {
      FuzzEnvironment::fail("cannot write", path.toStdString());
    }
  }

  void copyFolder(const QString &from, const QString &to) {
    QDir().mkpath(to);
    const QDir source(from);
    for (const QFileInfo &entry : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
      if (entry.isDir()) {
        copyFolder(entry.filePath(), to + "/" + entry.fileName());
      }
      else {
        QFile::copy(entry.filePath(), to + "/" + entry.fileName());
      }
    }
  }

  /**
   * An opened project leaves this process's temporary folder behind (a later
   * process removes it); the next fresh project needs the place.
   */
  void removeTemporaryProjects() {
    const QString processSuffix = "_" + QString::number(QCoreApplication::applicationPid());
    QDir temp(FuzzEnvironment::scratchFolder());
    for (const QString &entry : temp.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      if (entry.endsWith(processSuffix)) {
        QDir(temp.filePath(entry)).removeRecursively();
      }
    }
  }

  //! Removes what an input left: the opened folder and this process's temporary projects.
  void cleanUp() {
    QDir(folder("project")).removeRecursively();
    removeTemporaryProjects();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  /**
   * The views a directory announces (a file list or footprint view the
   * directory.xml restores), which the project window places and so owns:
   * they go before the directory they show. Left unowned, every input kept
   * its views and their widgets alive, and the process slowed as it grew.
   */
  class PlacedViews {
    public:
      explicit PlacedViews(Directory &directory) {
        QObject::connect(&directory, &Directory::newWidgetAvailable,
                         [this](QWidget *view) { m_views.append(view); });
      }

      ~PlacedViews() {
        for (const QPointer<QWidget> &view : m_views) {
          delete view.data();
        }
      }

    private:
      QList<QPointer<QWidget>> m_views;
  };

  /**
   * A fresh project, as the project window holds it (with its history and
   * warning trees and the views it places), that opens a folder and may
   * save it elsewhere.
   */
  class OpenedProject {
    public:
      OpenedProject() : m_views(m_directory) {
        m_directory.setHistoryContainer(&m_history);
        m_directory.setWarningContainer(&m_warnings);
      }

      void open(const QString &path) {
        m_directory.project()->open(path);
      }

      //! Saves the opened project into its own folder.
      void save() {
        m_directory.project()->save();
      }

    private:
      //! Clears the place of the directory's temporary project before the directory is made.
      struct FreePlace {
        FreePlace() { removeTemporaryProjects(); }
      } m_place;
      Directory m_directory;
      QDockWidget m_history;
      QDockWidget m_warnings;
      PlacedViews m_views;
  };

  //! What a saved folder holds must open and save again into the same files.
  void checkRoundTrip(const QString &saved) {
    const QMap<QString, QByteArray> first = ProjectSample::xmlContents(saved);
    try {
      OpenedProject reopened;
      reopened.open(saved);
      reopened.save();
    }
    catch (IException &e) {
      FuzzEnvironment::fail("a folder the project saved does not open and save again",
                            e.toString().toStdString());
    }
    const QMap<QString, QByteArray> second = ProjectSample::xmlContents(saved);
    if (first.keys() != second.keys()) {
      FuzzEnvironment::fail("a saved project saved again holds other files",
                            (first.keys().join(" ") + " | " + second.keys().join(" ")).toStdString());
    }
    for (auto file = first.begin(); file != first.end(); ++file) {
      if (second.value(file.key()) != file.value()) {
        FuzzEnvironment::fail("a saved project saved again writes another " + file.key().toStdString(),
                              (file.value() + "\n----\n" + second.value(file.key())).toStdString());
      }
    }
  }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***argv) {
  // An input copies, writes, syncs and removes some 160 files of a project
  // folder: on a disk's file system the inode churn and the syncs took about
  // two thirds of the target's time.
  FuzzEnvironment::prepareInMemory();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("TMPDIR", FuzzEnvironment::scratchFolder().toUtf8());
  // The application sees none of the fuzzer's arguments: one argument is a project for the
  // window to open.
  static int applicationArgc = 1;
  static QApplication application(applicationArgc, *argv);
  QDir(folder("sample")).removeRecursively();
  QDir(folder("project")).removeRecursively();
  try {
    ProjectSample::write(folder("sample"));
  }
  catch (IException &e) {
    FuzzEnvironment::fail("the sample project cannot be saved", e.toString().toStdString());
  }
  cleanUp();
  const QStringList names = ProjectSample::xmlContents(folder("sample")).keys();
  const QStringList expected = ProjectSample::xmlFiles();
  if (QSet<QString>(names.begin(), names.end()) != QSet<QString>(expected.begin(), expected.end())) {
    FuzzEnvironment::fail("the sample project holds other files", names.join(" ").toStdString());
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) {
    return 0;
  }
  copyFolder(folder("sample"), folder("project"));
  const QStringList files = ProjectSample::xmlFiles();
  const int replaced = data[0] % files.size();
  writeFile(folder("project") + "/" + files[replaced],
            QByteArray(reinterpret_cast<const char *>(data + 1), int(size - 1)));
  bool saved = false;
  try {
    OpenedProject project;
    try {
      project.open(folder("project"));
      project.save();
      saved = true;
    }
    catch (IException &) {
    }
  }
  catch (IException &) {
    FuzzEnvironment::fail("a project could not be made", "");
  }
  if (saved) {
    checkRoundTrip(folder("project"));
  }
  cleanUp();
  return 0;
}
