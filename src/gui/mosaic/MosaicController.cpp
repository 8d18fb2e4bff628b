#include "MosaicController.h"

#include <sstream>

#include <QAction>
#include <QDataStream>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QInputDialog>
#include <QMenu>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSettings>
#include <QThread>
#include <QThreadPool>
#include <QUuid>

#include "ChosenFileName.h"
#include "DisplayProperties.h"
#include "FileName.h"
#include "IException.h"
#include "Image.h"
#include "ImageDisplayProperties.h"
#include "ImageFileListWidget.h"
#include "ImageReader.h"
#include "MosaicSceneWidget.h"
#include "Pvl.h"
#include "PvlKeyword.h"
#include "TabBar.h"
#include "TextFile.h"
#include "UnopenedProjectImages.h"

namespace Tavi {
  namespace {
    //! The display property keys of the first project format, by position, as today's bits.
    const int ConvertedPropertyKeys[][2] = {{0, 1}, {2, 4}, {3, 8}, {4, 16}, {5, 32}};

    //! The identifier as 32 hexadecimal digits of its stream bytes, as an image writes it.
    QString packedId(const QUuid &id) {
      QByteArray bytes;
      QDataStream stream(&bytes, QIODevice::WriteOnly);
      stream.setVersion(QDataStream::Qt_4_8);
      stream << id;
      return QString::fromLatin1(bytes.toHex());
    }

    //! The identifier as the file list and the scene refer to an image: no braces.
    QString bareId(const QUuid &id) {
      return id.toString().remove("{").remove("}");
    }

    //! The display properties of a first-format image object, re-keyed.
    PvlObject convertedDisplayProperties(const QString &fileName, const QString &oldValues) {
      const QMap<int, QVariant> oldMap = DisplayProperties::decodeValues(oldValues);
      QMap<int, QVariant> newMap;
      for (const auto &keys : ConvertedPropertyKeys) {
        newMap[keys[1]] = oldMap.value(keys[0]);
      }
      PvlObject properties("DisplayProperties");
      properties += PvlKeyword("DisplayName", FileName(fileName).name());
      properties += PvlKeyword("Values", DisplayProperties::encodeValues(newMap));
      return properties;
    }

    //! Names whose first value is a file name now refer to the last image of that file.
    void replaceFileNamesByIds(PvlContainer &container, const QString &keywordName,
                               const QHash<QString, QString> &idsByFileName, const QString &newName) {
      for (PvlKeyword &keyword : container) {
        if (!keyword.isNamed(keywordName)) continue;
        if (!newName.isEmpty()) keyword.setName(newName);
        if (keyword.size() > 0) keyword[0] = idsByFileName.value(keyword[0]);
      }
    }

    const int ThreadChoices = 24;

    /**
     * The name as a full path: a name relative to the current folder is made
     * absolute there. An empty name stays empty, for the reader to refuse,
     * and so does one holding a variable, which the reader expands.
     */
    QString fullPath(const QString &name) {
      if (name.isEmpty() || name.contains('$') || QDir::isAbsolutePath(name)) {
        return name;
      }
      return QFileInfo(name).absoluteFilePath();
    }

    /**
     * The project as the file it is saved to reads back. The writer drops
     * line ends inside values and names and spells an empty value Null; read
     * as they stand, such names sorted the file list otherwise than the
     * saved file's names do, and the project read and saved read back in
     * another order. What a saved file holds comes back unchanged.
     */
    Pvl asWrittenAndReadBack(Pvl project) {
      std::stringstream text;
      text << project;
      Pvl written;
      text >> written;
      return written;
    }
  }


  MosaicController::MosaicController(QStatusBar *status, QSettings &settings)
      : m_images(std::make_unique<ImageList>()), m_maxThreads(0),
        m_unopened(std::make_unique<UnopenedProjectImages>()) {
    m_mutex = std::make_unique<QMutex>();
    m_imageReader = new ImageReader(m_mutex.get(), true);
    connect(m_imageReader, SIGNAL(imagesReady(ImageList)), this, SLOT(imagesReady(ImageList)));
    connect(m_imageReader, SIGNAL(imagesNotRead(QStringList, QStringList)), this,
            SLOT(noteImagesNotRead(QStringList, QStringList)));
    connect(m_imageReader, SIGNAL(projectImagesNotRead(QList<PvlObject>, QStringList)), this,
            SLOT(noteProjectImagesNotRead(QList<PvlObject>, QStringList)));

    m_fileList = new ImageFileListWidget(nullptr);

    m_scene = new MosaicSceneWidget(status, true, false, nullptr);
    m_worldScene = new MosaicSceneWidget(status, false, false, nullptr);

    connect(this, SIGNAL(imagesAdded(ImageList)), m_scene, SLOT(addImages(ImageList)));
    connect(this, SIGNAL(imagesAdded(ImageList)), m_worldScene, SLOT(addImages(ImageList)));
    connect(this, SIGNAL(imagesAdded(ImageList *)), m_fileList, SLOT(addImages(ImageList *)));
    connect(m_scene, SIGNAL(projectionChanged(Projection *)), m_worldScene,
            SLOT(setProjection(Projection *)));
    connect(m_scene, SIGNAL(visibleRectChanged(QRectF)), m_worldScene, SLOT(setOutlineRect(QRectF)));

    settings.beginGroup("MosaicController");
    m_maxThreads = settings.value("maxThreads", 0).toInt();
    settings.endGroup();
    applyMaxThreadCount();
  }


  MosaicController::~MosaicController() {
    // The images still here go with their widgets: nobody else holds them.
    const QList<Image *> remaining = *m_images;
    for (Image *image : remaining) {
      disconnect(image, SIGNAL(destroyed(QObject *)), this, SLOT(imageClosed(QObject *)));
    }
    m_images->clear();
    delete m_fileList;
    delete m_scene;
    delete m_worldScene;
    delete m_imageReader;
    QSet<Image *> distinct(remaining.begin(), remaining.end());
    qDeleteAll(distinct);
  }


  QWidget *MosaicController::getProgress() {
    return m_imageReader->progress();
  }


  ImageFileListWidget *MosaicController::getImageFileList() {
    return m_fileList;
  }


  MosaicSceneWidget *MosaicController::getMosaicScene() {
    return m_scene;
  }


  MosaicSceneWidget *MosaicController::getMosaicWorldScene() {
    return m_worldScene;
  }


  void MosaicController::addExportActions(QMenu &fileMenu) {
    for (QAction *action : m_scene->getExportActions()) fileMenu.addAction(action);
    for (QAction *action : m_fileList->getExportActions()) fileMenu.addAction(action);
  }


  QList<QAction *> MosaicController::getSettingsActions() {
    QList<QAction *> settingsActions = m_imageReader->actions(ImageDisplayProperties::AllProperties);
    settingsActions += m_fileList->actions();
    QAction *setThreads = new QAction(tr("Set &Thread Limit"), this);
    connect(setThreads, SIGNAL(triggered()), this, SLOT(changeMaxThreads()));
    settingsActions.append(setThreads);
    return settingsActions;
  }


  void MosaicController::saveSettings(QSettings &settings) {
    settings.beginGroup("MosaicController");
    settings.setValue("maxThreads", m_maxThreads);
    settings.endGroup();
  }


  void MosaicController::applyMaxThreadCount() {
    QThreadPool::globalInstance()->setMaxThreadCount(m_maxThreads > 1 ? m_maxThreads - 1
                                                                       : QThread::idealThreadCount());
  }


  void MosaicController::changeMaxThreads() {
    QStringList choices;
    choices << tr("Use all available");
    for (int threads = 2; threads <= ThreadChoices; threads++) {
      choices << tr("Use %1 threads").arg(threads);
    }
    // The item for N threads sits at index N - 1; any other limit preselects "all".
    const int current = (m_maxThreads >= 2 && m_maxThreads <= ThreadChoices) ? m_maxThreads - 1 : 0;
    bool accepted = false;
    const QString chosen = QInputDialog::getItem(nullptr, tr("Concurrency"),
                                                 tr("Set the number of threads to use"), choices,
                                                 current, false, &accepted);
    if (accepted) {
      m_maxThreads = choices.indexOf(chosen) + 1;
      applyMaxThreadCount();
    }
  }


  void MosaicController::openImages(QStringList filenames) {
    QStringList paths;
    for (const QString &name : filenames) {
      paths << fullPath(name.isEmpty() ? name : FileName(name).expanded());
    }
    m_imageReader->read(paths);
  }


  void MosaicController::openProjectImages(PvlObject projectImages) {
    m_imageReader->read(projectImages);
  }


  void MosaicController::imagesReady(ImageList images) {
    m_images->append(images);
    for (Image *image : images) {
      connect(image, SIGNAL(destroyed(QObject *)), this, SLOT(imageClosed(QObject *)));
      m_unopened->arrived(*image);
    }
    {
      QMutexLocker lock(m_mutex.get());
      emit imagesAdded(images);
      emit imagesAdded(&images);
      for (Image *image : images) image->closeCube();
    }
    if (!m_imageReader->isReading()) announceNotOpened();
  }


  void MosaicController::noteImagesNotRead(QStringList fileNames, QStringList reasons) {
    m_notOpened += fileNames;
    m_notOpenedReasons += reasons;
  }


  void MosaicController::noteProjectImagesNotRead(QList<PvlObject> images, QStringList reasons) {
    for (int i = 0; i < images.count(); i++) m_unopened->notRead(images[i], reasons.value(i));
  }


  void MosaicController::announceNotOpened() {
    // What the reader has not delivered once it is done, it could not open.
    const UnopenedProjectImages::Named notOpened = m_unopened->giveUp();
    if (!notOpened.fileNames.isEmpty()) {
      // Without a projection the scene refuses to be saved.
      emit projectImagesNotOpened(notOpened.fileNames, notOpened.reasons,
                                  m_scene->getProjection() != nullptr);
    }
    if (!m_notOpened.isEmpty()) {
      const QStringList names = m_notOpened;
      const QStringList reasons = m_notOpenedReasons;
      m_notOpened.clear();
      m_notOpenedReasons.clear();
      emit imagesNotOpened(names, reasons);
    }
  }


  void MosaicController::imageClosed(QObject *image) {
    if (!image) return;
    // Destroyed: only its address is left to compare, so the live entries are
    // seen as objects, never the dead one as an image.
    int index = 0;
    while (index < m_images->count() && static_cast<QObject *>((*m_images)[index]) != image) index++;
    if (index == m_images->count()) return;
    m_images->removeAt(index);
    if (m_images->isEmpty()) emit allImagesClosed();
  }


  void MosaicController::saveList() {
    const QString output = QFileDialog::getSaveFileName(
        nullptr, tr("Choose output file"), QDir::currentPath() + "/files.lis",
        tr("List File (*.lis);;Text File (*.txt);;All Files (*.*)"));
    if (output.isEmpty()) return;
    ChosenFileName::requireWhole(output);
    // "output" refuses an existing file even after the dialog asked about overwriting it.
    TextFile file(output, "output");
    for (const Image *image : *m_images) file.PutLine(image->fileName());
    // Closed here, so that a list the disk did not take is reported.
    file.Close();
  }


  void MosaicController::saveProject(QString filename) {
    Pvl project;
    PvlObject images("Images");
    for (const Image *image : *m_images) images.addObject(image->toPvl());
    // The scene's object first: without a projection it fails and nothing is written.
    PvlObject scene = m_scene->toPvl();
    PvlObject fileList = m_fileList->toPvl();
    m_unopened->addTo(images, fileList, scene);
    project.addObject(images);
    project.addObject(fileList);
    project.addObject(scene);
    // Written beside the old file and renamed over it once whole: a full disk
    // leaves the project saved before as it was, not cut short.
    project.replace(filename);
  }


  void MosaicController::readProject(QString filename) {
    try {
      Pvl project = asWrittenAndReadBack(Pvl(filename));
      if (project.hasObject("Cubes")) convertV1ToV2(project);
      PvlObject &images = project.findObject("Images");
      for (int i = 0; i < images.objects(); i++) {
        if (images.object(i).hasKeyword("FileName")) {
          PvlKeyword &name = images.object(i)["FileName"];
          if (name.size() > 0) name[0] = fullPath(name[0]);
        }
      }
      if (project.hasObject("MosaicScene")) m_scene->fromPvl(project.findObject("MosaicScene"));
      if (project.hasObject("ImageFileList")) m_fileList->fromPvl(project.findObject("ImageFileList"));
      m_unopened->expect(project);
      openProjectImages(images);
    }
    catch (IException &e) {
      throw IException(e, IException::UnclassifiedError,
                       tr("Input file is not a valid footmap project"), TAVI_FILEINFO);
    }
  }


  void MosaicController::convertV1ToV2(Pvl &project) {
    PvlObject &images = project.findObject("Cubes");
    images.setName("Images");

    QHash<QString, QString> idsByFileName;
    for (int i = 0; i < images.objects(); i++) {
      PvlObject &image = images.object(i);
      image.setName("Image");
      const QUuid id = QUuid::createUuid();
      const QString fileName = image.findKeyword("FileName")[0];
      image += PvlKeyword("ID", packedId(id));
      const QString oldValues = image.findKeyword("Values")[0];
      image.deleteKeyword("Values");
      image.addObject(convertedDisplayProperties(fileName, oldValues));
      idsByFileName[fileName] = bareId(id);
    }

    PvlObject &fileList = project.findObject("MosaicFileList");
    fileList.setName("ImageFileList");
    for (int i = 0; i < fileList.objects(); i++) {
      replaceFileNamesByIds(fileList.object(i), "Cube", idsByFileName, "Image");
    }

    PvlObject &scene = project.findObject("MosaicScene");
    if (scene.hasObject("ZOrdering")) {
      replaceFileNamesByIds(scene.findObject("ZOrdering"), "ZValue", idsByFileName, QString());
    }
  }
}
