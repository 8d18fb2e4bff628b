#include "Project.h"

#include <QCoreApplication>

#include "Directory.h"
#include "Environment.h"
#include "FileName.h"
#include "IException.h"

namespace Tavi {
  Project::Project(Directory &directory, QObject *parent)
      : QObject(parent), m_directory(&directory), m_isTemporaryProject(true) {
    const QString tmpFolder = QDir::temp().absolutePath() + "/" + Environment::userName() + "_" +
                              QCoreApplication::applicationName() + "_" +
                              QString::number(QCoreApplication::applicationPid());
    m_projectRoot = std::make_unique<QDir>(tmpFolder + "/tmpProject");
    try {
      createFolders();
    }
    catch (IException &e) {
      throw IException(e, IException::ProgrammerError, tr("Error creating project folders."),
                       TAVI_FILEINFO);
    }
    catch (std::exception &e) {
      throw IException(IException::ProgrammerError,
                       tr("Error creating project folders [%1]").arg(e.what()), TAVI_FILEINFO);
    }
  }

  Project::~Project() = default;

  Directory *Project::directory() const {
    return m_directory;
  }

  bool Project::isTemporaryProject() const {
    return m_isTemporaryProject;
  }

  QMutex *Project::mutex() {
    return &m_mutex;
  }

  QString Project::projectRoot() const {
    return m_projectRoot->path();
  }

  QString Project::imageDataRoot() const {
    return imageDataRoot(projectRoot());
  }

  QString Project::cnetRoot() const {
    return cnetRoot(projectRoot());
  }

  QString Project::imageDataRoot(QString projectRoot) {
    return projectRoot + "/images";
  }

  QString Project::cnetRoot(QString projectRoot) {
    return projectRoot + "/cnets";
  }

  void Project::requirePlainName(const QString &name, const QString &projectFile) {
    if (name.contains('/') || name.contains('\\') || name == "." || name == "..") {
      throw IException(IException::IoError,
                       tr("The name [%1] in [%2] is not a plain file or folder name")
                           .arg(name)
                           .arg(projectFile),
                       TAVI_FILEINFO);
    }
  }

  void Project::warn(QString text) {
    for (const QString &line : text.split("\n")) {
      if (m_directory) {
        m_directory->showWarning(line);
      }
    }
  }

  void Project::createFolders() {
    QDir dir;
    if (!dir.mkpath(m_projectRoot->path())) {
      warn(tr("Cannot create project directory."));
      throw IException(IException::IoError,
                       tr("Unable to create folder [%1] when trying to initialize project")
                           .arg(m_projectRoot->path()),
                       TAVI_FILEINFO);
    }
    for (const QString &folder : {cnetRoot(), imageDataRoot()}) {
      if (!dir.mkdir(folder)) {
        const QString message =
            tr("Unable to create folder [%1] when trying to initialize project").arg(folder);
        warn(message);
        warn(tr("Failed to create project directory structure"));
        throw IException(IException::IoError, message, TAVI_FILEINFO);
      }
    }
  }
}
