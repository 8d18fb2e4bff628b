/*
 * Copies a selected or chosen list of images into a folder, running the copies in parallel on Qt's
 * global thread pool. execute() stores the folder as the last entry of the internal data, after
 * the list's name if one had to be chosen. asyncRedo() maps a functor over the images and waits
 * for the results. The functor's copies gather their errors in one shared outcome, which becomes
 * the warning that postSyncRedo() shows.
 */
#include "ExportImagesWorkOrder.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QThreadPool>
#include <QtConcurrentMap>

#include "ChosenFileName.h"
#include "Cube.h"
#include "CubeAttributeOutput.h"
#include "FileName.h"
#include "Image.h"
#include "ImageList.h"
#include "Project.h"

namespace Tavi {
  ExportImagesWorkOrder::ExportImagesWorkOrder(Project *project) : WorkOrder(project) {
    QAction::setText(tr("Export I&mages..."));
  }

  ExportImagesWorkOrder::ExportImagesWorkOrder(const ExportImagesWorkOrder &other)
      : WorkOrder(other) {}

  ExportImagesWorkOrder::~ExportImagesWorkOrder() {
    // The asynchronous phase writes m_warning, so it has to end before this class's members are
    // destroyed.
    waitForAsyncPhase();
  }

  ExportImagesWorkOrder *ExportImagesWorkOrder::clone() const {
    return new ExportImagesWorkOrder(*this);
  }

  bool ExportImagesWorkOrder::isExecutable(ImageList *images) {
    return images && !images->isEmpty();
  }

  bool ExportImagesWorkOrder::execute() {
    if (!WorkOrder::execute()) {
      return false;
    }
    bool accepted = true;
    QStringList data = internalData();
    ImageList *images = imageList();
    if (!images || images->isEmpty()) {
      QStringList names;
      for (ImageList *list : project()->images()) {
        names.append(list->name());
      }
      names.sort();
      const QString chosen = QInputDialog::getItem(
          nullptr, tr("Select Image List"), tr("Please choose a list of images to export."),
          names, 0, false, &accepted);
      data.append(chosen);
      // A project without image lists offers nothing to export.
      accepted = accepted && project()->imageList(chosen);
      QUndoCommand::setText(tr("Export image list [%1]").arg(chosen));
    }
    else {
      QUndoCommand::setText(tr("Export [%1] images").arg(images->count()));
    }
    const QString destination = QFileDialog::getExistingDirectory(
        nullptr, tr("Export Images"), ".", QFileDialog::ShowDirsOnly);
    accepted = accepted && !destination.isEmpty();
    data.append(destination);
    setInternalData(data);
    return accepted;
  }

  void ExportImagesWorkOrder::asyncRedo() {
    const QStringList data = internalData();
    ImageList *images = imageList();
    if (!images || images->isEmpty()) {
      // Without selected images the data are [list name, folder], so first() is the name and
      // last() the folder. With a selection the folder is the single entry this class adds, and
      // last() still finds it.
      images = project()->imageList(data.first());
    }
    if (!images) {
      return;
    }
    try {
      ChosenFileName::requireWhole(data.last());
    }
    catch (IException &e) {
      m_warning = e.toString();
      return;
    }
    ProjectImageExportFunctor functor(data.last());
    const QList<Image *> toExport = *images;
    QFuture<void *> exports = QtConcurrent::mapped(toExport, functor);
    setProgressRange(0, toExport.count());
    // This thread will just wait in the loop below, so its place in the pool is lent to the
    // exports. The matching reserveThread() takes it back afterwards.
    QThreadPool::globalInstance()->releaseThread();
    for (int i = 0; i < toExport.count(); i++) {
      setProgressValue(i);
      // Blocks until image i is done. The result itself is a null pointer and carries nothing; the
      // loop waits in list order, so progress i means that the first i images are finished.
      exports.resultAt(i);
    }
    QThreadPool::globalInstance()->reserveThread();
    // The copies that Qt ran share their outcome with this functor, so their errors are visible
    // here. Without errors the text is empty and no warning is shown.
    m_warning = functor.errors().toString();
  }

  void ExportImagesWorkOrder::postSyncRedo() {
    if (!m_warning.isEmpty()) {
      project()->warn(m_warning);
      m_warning.clear();
    }
  }

  ExportImagesWorkOrder::ProjectImageExportFunctor::ProjectImageExportFunctor(QString destination)
      : m_destination(destination), m_outcome(std::make_shared<Outcome>()) {}

  // The outcome is shared, while m_handOver is deliberately left out of the list: each copy starts
  // with a fresh one.
  ExportImagesWorkOrder::ProjectImageExportFunctor::ProjectImageExportFunctor(
      const ProjectImageExportFunctor &other)
      : m_destination(other.m_destination), m_outcome(other.m_outcome) {}

  ExportImagesWorkOrder::ProjectImageExportFunctor::~ProjectImageExportFunctor() = default;

  void ExportImagesWorkOrder::ProjectImageExportFunctor::addError(const IException &error) {
    std::lock_guard<std::mutex> locker(m_outcome->lock);
    m_outcome->errors.append(error);
    m_outcome->numErrors++;
  }

  void *ExportImagesWorkOrder::ProjectImageExportFunctor::operator()(Image *const &imageToExport) {
    m_handOver.takeOver();
    try {
      const QString baseName = FileName(imageToExport->fileName()).baseName();
      {
        // Looking the name up and claiming it happen under one lock, or two threads could both
        // find "a" free for x/a.cub and y/a.cub. The lock ends with this block, before the slow
        // copy, and also before the catch below, where addError() locks the same non-recursive
        // mutex.
        std::lock_guard<std::mutex> locker(m_outcome->lock);
        if (m_outcome->written.contains(baseName)) {
          throw IException(IException::UserError,
                           tr("The image [%1] has the name of an image exported before it and "
                              "was not exported")
                               .arg(imageToExport->fileName()),
                           TAVI_FILEINFO);
        }
        m_outcome->written.insert(baseName);
      }
      const FileName output(m_destination + "/" + baseName);
      std::unique_ptr<Cube> copy(imageToExport->cube()->copy(output, CubeAttributeOutput()));
      copy->close();
      imageToExport->closeCube();
    }
    catch (IException &e) {
      addError(e);
    }
    return nullptr;
  }

  IException ExportImagesWorkOrder::ProjectImageExportFunctor::errors() const {
    std::lock_guard<std::mutex> locker(m_outcome->lock);
    IException result;
    result.append(m_outcome->errors);
    if (m_outcome->numErrors) {
      result.append(IException(IException::UnclassifiedError,
                               tr("Failed to export [%1] images").arg(m_outcome->numErrors),
                               TAVI_FILEINFO));
    }
    return result;
  }
}
