#include "ImportImagesWorkOrder.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QUuid>
#include <QtConcurrentMap>

#include "ChosenFileName.h"
#include "Cube.h"
#include "CubeAttributeOutput.h"
#include "FileName.h"
#include "Image.h"
#include "ImageDisplayProperties.h"
#include "ImageList.h"
#include "ListFileLines.h"
#include "Project.h"
#include "SaveProjectWorkOrder.h"
#include "ThreadHandOff.h"

namespace Tavi {
  namespace {
    /**
     * An entry is a file name, after a redo followed by "," and the image's id. A file name may
     * hold commas of its own, so only what follows the last comma is taken for an id, and only
     * when it reads as one: split at every comma, "a,b.cub" would be looked for as "a".
     */
    void splitEntry(const QString &entry, QString *fileName, QString *id) {
      const int comma = entry.lastIndexOf(',');
      const QString last = comma < 0 ? QString() : entry.mid(comma + 1);
      if (comma >= 0 && !QUuid("{" + last + "}").isNull()) {
        *fileName = entry.left(comma);
        *id = last;
      }
      else {
        *fileName = entry;
        id->clear();
      }
    }

    /**
     * The files of a project cube, its label and the DN data copied beside
     * it, that a refused import removes: a failure left them in the image
     * folder, where nothing refers to them and the next import's cube of
     * that name is refused.
     */
    QStringList copiedFiles(const Cube &projectCube, bool copyDnData) {
      QStringList files{projectCube.fileName()};
      if (copyDnData) {
        files << QFileInfo(projectCube.fileName())
                     .dir()
                     .filePath(projectCube.externalCubeFileName().name());
      }
      return files;
    }

    void removeFiles(const QStringList &files) {
      for (const QString &file : files) {
        QFile::remove(file);
      }
    }

    /**
     * The source by the whole path the current folder gives it, as every
     * reader of lists takes a relative name. A label that keeps the DN data
     * where they are names them so: it reads a relative name from its own
     * folder, where it named a file of the project that is not there.
     */
    FileName fromCurrentFolder(const FileName &original) {
      if (QDir::isAbsolutePath(original.expanded())) {
        return original;
      }
      return FileName(QDir::cleanPath(QDir::current().absoluteFilePath(original.original())));
    }
  }

  ImportImagesWorkOrder::ImportImagesWorkOrder(Project *project)
      : WorkOrder(project), m_newImages(nullptr) {
    QAction::setText(tr("Import &Images..."));
    QUndoCommand::setText(tr("Import Images"));
    setModifiesDiskState(true);
  }

  ImportImagesWorkOrder::ImportImagesWorkOrder(const ImportImagesWorkOrder &other)
      : WorkOrder(other), m_newImages(nullptr) {}

  // The images of a redo whose last phase never ran were not handed to the project.
  ImportImagesWorkOrder::~ImportImagesWorkOrder() {
    waitForAsyncPhase();
    if (m_newImages) {
      qDeleteAll(*m_newImages);
      delete m_newImages;
    }
  }

  ImportImagesWorkOrder *ImportImagesWorkOrder::clone() const {
    return new ImportImagesWorkOrder(*this);
  }

  bool ImportImagesWorkOrder::execute() {
    WorkOrder::execute();
    QWidget *parentWidget = qobject_cast<QWidget *>(parent());
    const QStringList chosen = QFileDialog::getOpenFileNames(
        parentWidget, tr("Import Images"), QString(),
        tr("Tavi cubes and list files (*.cub *.lis);;All Files (*)"));

    QStringList toImport;
    for (const QString &fileName : chosen) {
      ChosenFileName::requireCubeName(fileName);
    }
    for (const QString &fileName : chosen) {
      if (FileName(fileName).extension() == "lis") {
        toImport += ListFileLines::read(fileName);
      }
      else {
        toImport.append(fileName);
      }
    }

    QMessageBox::StandardButton saveAnswer = QMessageBox::No;
    if (toImport.count() > 99 && project()->isTemporaryProject()) {
      saveAnswer = QMessageBox::question(
          nullptr, tr("Save Project Before Importing Images"),
          tr("Would you like to save your project <b>before</b> importing images? It can be slow "
             "to save your project after these images have been loaded if you do not save now."),
          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
      if (saveAnswer == QMessageBox::Yes) {
        SaveProjectWorkOrder save(project());
        save.trigger();
      }
    }

    QMessageBox::StandardButton copyAnswer = QMessageBox::No;
    if (!chosen.isEmpty() && saveAnswer != QMessageBox::Cancel) {
      copyAnswer = QMessageBox::question(
          nullptr, tr("Copy Images into Project"),
          tr("Should images (DN data) be copied into project?"),
          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    }
    toImport.prepend(copyAnswer == QMessageBox::Yes ? "copy" : "nocopy");

    if (chosen.count() > 1) {
      QUndoCommand::setText(tr("Import %1 Images").arg(toImport.count() - 1));
    }
    else if (chosen.count() == 1) {
      QUndoCommand::setText(tr("Import %1").arg(chosen.first()));
    }
    setInternalData(toImport);
    return !chosen.isEmpty() && saveAnswer != QMessageBox::Cancel &&
           copyAnswer != QMessageBox::Cancel;
  }

  void ImportImagesWorkOrder::asyncRedo() {
    const QStringList data = internalData();
    if (!data.isEmpty()) {
      importConfirmedImages(data.mid(1), data.first() == "copy");
    }
  }

  void ImportImagesWorkOrder::postSyncRedo() {
    if (m_newImages && !m_newImages->isEmpty()) {
      project()->addImages(*m_newImages);
    }
    delete m_newImages;
    m_newImages = nullptr;
    if (!m_warning.isEmpty()) {
      project()->warn(m_warning);
      m_warning.clear();
    }
  }

  void ImportImagesWorkOrder::asyncUndo() {
    project()->waitForImageReaderFinished();
    if (ImageList *list = project()->imageList(m_listName)) {
      list->deleteFromDisk(project());
    }
  }

  void ImportImagesWorkOrder::postSyncUndo() {
    QPointer<ImageList> list = project()->imageList(m_listName);
    if (list) {
      const QList<Image *> images = *list;
      qDeleteAll(images);
      delete list;
    }
    m_listName.clear();
  }

  void ImportImagesWorkOrder::importConfirmedImages(QStringList confirmedImages, bool copyDnData) {
    m_listName.clear();
    if (confirmedImages.isEmpty()) {
      return;
    }
    const QDir folder = project()->addImageFolder("import");
    setProgressRange(0, confirmedImages.count());
    m_newImages = new ImageList;
    m_newImages->reserve(confirmedImages.count());

    // Two chosen files that would give the same name in the folder: the later one is skipped,
    // so that no label or copy of one import replaces another's.
    QStringList fileNames;
    QStringList ids;
    QSet<QString> names;
    IException failures;
    for (const QString &entry : confirmedImages) {
      QString original;
      QString id;
      splitEntry(entry, &original, &id);
      const FileName fileName(original);
      const QString name = fileName.setExtension("ecub").name();
      // The project file would give that name, and a project refuses a name with a variable.
      if (QFileInfo(original).fileName().contains('$')) {
        failures.append(IException(IException::UserError,
                                   tr("The file [%1] has a \"$\" in its name, which a project "
                                      "reads as a variable, and was not imported")
                                       .arg(original),
                                   TAVI_FILEINFO));
        continue;
      }
      if (names.contains(name) || (copyDnData && names.contains(fileName.name()))) {
        failures.append(IException(IException::UserError,
                                     tr("The file [%1] has the name of a file imported before "
                                        "it and was not imported")
                                         .arg(original),
                                     TAVI_FILEINFO));
        continue;
      }
      names.insert(name);
      names.insert(fileName.name());
      fileNames.append(original);
      ids.append(id);
    }

    OriginalFileToProjectCubeFunctor functor(thread(), folder.absolutePath(), copyDnData);
    QList<FileName> sources;
    for (const QString &fileName : fileNames) {
      sources.append(FileName(fileName));
    }
    QFuture<Cube *> cubes = QtConcurrent::mapped(sources, functor);

    QStringList newInternalData(internalData().first());
    QThreadPool::globalInstance()->releaseThread();
    for (int i = 0; i < sources.count(); i++) {
      setProgressValue(i);
      Cube *cube = cubes.resultAt(i);
      if (!cube) {
        continue;
      }
      handOffTo(cube);
      const QStringList made = copiedFiles(*cube, copyDnData);
      Image *image = nullptr;
      try {
        // The image owns the cube from here, and closes it when its construction fails.
        image = new Image(cube);
      }
      catch (IException &e) {
        // The reason alone ("Field [Name] does not exist in record") names no file.
        failures.append(IException(
            e, e.errorType(),
            tr("No image could be made of [%1], so it was not imported").arg(fileNames[i]),
            TAVI_FILEINFO));
        removeFiles(made);
        continue;
      }
      if (!ids[i].isEmpty()) {
        image->setId(ids[i]);
      }
      newInternalData.append(fileNames[i] + "," + image->id());
      m_newImages->append(image);
      image->moveToThread(thread());
      image->closeCube();
    }
    QThreadPool::globalInstance()->reserveThread();

    IException errors = failures;
    errors.append(functor.errors());
    m_warning = errors.toString();
    if (!m_newImages->isEmpty()) {
      m_listName = folder.dirName();
    }
    else {
      QDir().rmdir(folder.absolutePath());
    }
    m_newImages->moveToThread(thread());
    setInternalData(newInternalData);
  }

  ImportImagesWorkOrder::OriginalFileToProjectCubeFunctor::OriginalFileToProjectCubeFunctor(
      QThread *guiThread, QString destinationPath, bool copyDnData)
      : m_destinationPath(destinationPath), m_copyDnData(copyDnData), m_guiThread(guiThread),
        m_outcome(std::make_shared<Outcome>()) {}

  ImportImagesWorkOrder::OriginalFileToProjectCubeFunctor::OriginalFileToProjectCubeFunctor(
      const OriginalFileToProjectCubeFunctor &other)
      : m_destinationPath(other.m_destinationPath), m_copyDnData(other.m_copyDnData),
        m_guiThread(other.m_guiThread), m_outcome(other.m_outcome) {}

  ImportImagesWorkOrder::OriginalFileToProjectCubeFunctor::~OriginalFileToProjectCubeFunctor() =
      default;

  // Other copies count their failures meanwhile: the count is read under the lock.
  bool ImportImagesWorkOrder::OriginalFileToProjectCubeFunctor::tooManyErrors() const {
    std::lock_guard<std::mutex> locker(m_outcome->lock);
    return m_outcome->numErrors >= 20;
  }

  Cube *ImportImagesWorkOrder::OriginalFileToProjectCubeFunctor::operator()(
      const FileName &original) {
    m_handOver.takeOver();
    if (tooManyErrors()) {
      return nullptr;
    }
    // What this file's import made in the folder goes with its failure.
    std::unique_ptr<Cube> copy;
    std::unique_ptr<Cube> projectCube;
    QStringList made;
    try {
      const QString destination = m_destinationPath + "/" + original.name();
      std::unique_ptr<Cube> input = std::make_unique<Cube>(fromCurrentFolder(original), "r");
      if (m_copyDnData) {
        copy.reset(input->copy(FileName(destination), CubeAttributeOutput()));
        made << copy->fileName();
        input->close();
      }
      Cube &dnData = copy ? *copy : *input;
      const FileName projectName = FileName(destination).setExtension("ecub");
      projectCube.reset(dnData.copy(projectName, CubeAttributeOutput(FileName("+External"))));
      made << projectCube->fileName();
      // Reopened, the new label takes its name in the project, where the image finds it.
      if (m_copyDnData) {
        projectCube->relocateDnData(FileName(FileName(destination).name()));
      }
      else {
        projectCube->reopen("rw");
      }
      dnData.close();
      // The future carries it to the thread that makes its image inside Qt.
      handOffFrom(projectCube.get());
      return projectCube.release();
    }
    catch (IException &e) {
      // Closed without writing: a label written now would fail as the import did.
      if (projectCube) {
        projectCube->close(true);
      }
      if (copy) {
        copy->close(true);
      }
      removeFiles(made);
      std::lock_guard<std::mutex> locker(m_outcome->lock);
      m_outcome->errors.append(e);
      m_outcome->numErrors++;
      return nullptr;
    }
  }

  IException ImportImagesWorkOrder::OriginalFileToProjectCubeFunctor::errors() const {
    std::lock_guard<std::mutex> locker(m_outcome->lock);
    IException result;
    result.append(m_outcome->errors);
    if (m_outcome->numErrors >= 20) {
      result.append(IException(IException::UnclassifiedError,
                               tr("Aborted import images due to a high number of errors"),
                               TAVI_FILEINFO));
    }
    return result;
  }
}
