#include "Project.h"

#include <algorithm>
#include <cerrno>
#include <iostream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QXmlInputSource>
#include <QXmlStreamWriter>
#include <QtConcurrentRun>

#include "ChosenFileName.h"
#include "Control.h"
#include "ControlList.h"
#include "Cube.h"
#include "Directory.h"
#include "Environment.h"
#include "FileName.h"
#include "IException.h"
#include "Image.h"
#include "ImageReader.h"
#include "ReplacementFile.h"
#include "UnreadList.h"
#include "WholeDeviceWrite.h"
#include "WorkOrder.h"
#include "WorkOrderFactory.h"
#include "XmlParseFailure.h"
#include "XmlStackedHandler.h"
#include "XmlStackedHandlerReader.h"

namespace Tavi {
  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED

  /**
   * Reads the four files of a project folder into the project: one handler
   * serves all of them, pushed again before each file. The lists it makes
   * are its own until they are handed to the project.
   */
  class Project::XmlHandler : public XmlStackedHandler {
    public:
      explicit XmlHandler(Project *project) : m_project(project), m_workOrder(nullptr) {}

      ~XmlHandler() override {
        // Lists still kept here never reached the project (its file failed): their images and
        // networks go too.
        for (ImageList *imageList : m_imageLists) {
          qDeleteAll(*imageList);
        }
        qDeleteAll(m_imageLists);
        for (ControlList *controlList : m_controlLists) {
          qDeleteAll(*controlList);
        }
        qDeleteAll(m_controlLists);
        delete m_workOrder;
      }

      bool startElement(const QString &namespaceURI, const QString &localName,
                        const QString &qName, const QXmlAttributes &atts) override {
        if (!XmlStackedHandler::startElement(namespaceURI, localName, qName, atts)) {
          return true;
        }
        if (localName == "project") {
          const QString name = atts.value("name");
          if (!name.isEmpty()) {
            m_project->setName(name);
          }
        }
        else if (localName == "controlNets") {
          m_controlLists.append(new ControlList(m_project, reader()));
        }
        else if (localName == "imageList") {
          m_imageLists.append(new ImageList(m_project, reader()));
        }
        else if (localName == "workOrder") {
          delete m_workOrder;
          m_workOrder = nullptr;
          m_workOrder = WorkOrderFactory::create(m_project, atts.value("type"));
          m_workOrder->read(reader());
        }
        else if (localName == "warning") {
          const QString text = atts.value("text");
          if (!text.isEmpty()) {
            m_project->warn(text);
          }
        }
        else if (localName == "directory" && m_project->directory()) {
          m_project->directory()->load(reader());
        }
        return true;
      }

      bool endElement(const QString &namespaceURI, const QString &localName,
                      const QString &qName) override {
        if (localName == "project") {
          for (ImageList *imageList : m_imageLists) {
            if (imageList->unreadLists().isEmpty()) {
              m_project->fileImages(*imageList, false);
            }
          }
          qDeleteAll(m_imageLists);
          m_imageLists.clear();
        }
        else if (localName == "imageList" && !m_imageLists.isEmpty()) {
          // Kept at once, also when project.xml does not read to its end: the entry was read.
          m_project->m_unreadLists.append(m_imageLists.last()->unreadLists());
        }
        else if (localName == "workOrder" && m_workOrder) {
          m_project->m_workOrderHistory.append(m_workOrder);
          m_workOrder = nullptr;
        }
        else if (localName == "controlNets") {
          for (ControlList *controlList : m_controlLists) {
            for (Control *control : *controlList) {
              m_project->addControl(control);
            }
            m_project->m_unreadLists.append(controlList->unreadLists());
          }
          qDeleteAll(m_controlLists);
          m_controlLists.clear();
        }
        return XmlStackedHandler::endElement(namespaceURI, localName, qName);
      }

    private:
      Project *m_project;
      QList<ImageList *> m_imageLists;
      QList<ControlList *> m_controlLists;
      WorkOrder *m_workOrder;
  };

  QT_WARNING_POP

  namespace {
    //! The names of the lists, as an error names them.
    QString listNames(const QList<UnreadList> &lists) {
      QStringList names;
      for (const UnreadList &list : lists) {
        names.append(list.name());
      }
      return names.join(", ");
    }

    //! Why a file that is no regular file is not read, as the open and a refused save say it.
    IException notARegularFile(const QString &path) {
      return IException(IException::IoError,
                        QObject::tr("The file [%1] is not a regular file (a FIFO, a device or a "
                                    "folder) and cannot be read as one")
                            .arg(path),
                        TAVI_FILEINFO);
    }

    //! Whether something other than a regular file or a link is at the path.
    bool isNoRegularFile(const QString &path) {
      struct stat status;
      return ::lstat(QFile::encodeName(path).constData(), &status) == 0 &&
             !S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode);
    }
  }

  Project::Project(Directory &directory, QObject *parent)
      : QObject(parent), m_directory(&directory), m_name("Project"), m_isTemporaryProject(true),
        m_numImagesCurrentlyReading(0) {
    removeStaleTemporaryProjects();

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

    m_imageReader = new ImageReader(&m_mutex, false, this);
    connect(m_imageReader, SIGNAL(imagesReady(ImageList)), this, SLOT(imagesReady(ImageList)));
    connect(&m_undoStack, &QUndoStack::cleanChanged, this, &Project::noteUnsavedChanges);
  }

  Project::~Project() {
    // The stack's end below clears it, which would announce changes of a project half gone.
    disconnect(&m_undoStack, nullptr, this, nullptr);
    waitForStableWorkOrders();
    if (m_isTemporaryProject) {
      try {
        deleteAllProjectFiles();
      }
      catch (IException &e) {
        e.print();
      }
    }
    else {
      undoUnsavedDiskChanges();
    }
    // Lists, images and controls announce their end to this object; it needs no news of them now.
    for (ImageList *imageList : m_images) {
      disconnect(imageList, nullptr, this, nullptr);
      for (Image *image : *imageList) {
        disconnect(image, nullptr, this, nullptr);
        delete image;
      }
      delete imageList;
    }
    m_images.clear();
    for (ControlList *controlList : m_controls) {
      disconnect(controlList, nullptr, this, nullptr);
      for (Control *control : *controlList) {
        disconnect(control, nullptr, this, nullptr);
        delete control;
      }
      delete controlList;
    }
    m_controls.clear();
    delete m_imageReader;
  }

  QString Project::temporaryFolder() {
    return QDir::temp().absolutePath() + "/" + Environment::userName() + "_" +
           QCoreApplication::applicationName() + "_" +
           QString::number(QCoreApplication::applicationPid());
  }

  void Project::removeStaleTemporaryProjects() {
    const QString prefix =
        Environment::userName() + "_" + QCoreApplication::applicationName() + "_";
    QDir temp = QDir::temp();
    const QStringList entries = temp.entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                               QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
      if (!entry.startsWith(prefix)) {
        continue;
      }
      // Only this program's own kind of folder: a plain decimal process id after the last
      // underscore, alone or followed by the six letters or digits of a folder made in place of
      // a name that was taken, a real folder (never a link) of this user, whose process is gone.
      static const QRegularExpression processFolder("^([0-9]+)(\\.[A-Za-z0-9]{6})?$");
      const QRegularExpressionMatch form = processFolder.match(entry.mid(entry.lastIndexOf('_') + 1));
      const QString pidText = form.hasMatch() ? form.captured(1) : QString();
      bool isNumber = false;
      const qint64 pid = pidText.toLongLong(&isNumber, 10);
      const QFileInfo info(temp.absolutePath() + "/" + entry);
      if (!isNumber || pid <= 0 || pidText != QString::number(pid) || info.isSymLink() ||
          !info.isDir() || info.ownerId() != uint(getuid()) ||
          QFileInfo::exists("/proc/" + pidText)) {
        continue;
      }
      const QString stale = info.absoluteFilePath();
      QtConcurrent::run([stale]() { QDir(stale).removeRecursively(); });
    }
  }

  namespace {
    //! Whether the path is this user's own plain folder (no link) of mode 0700.
    bool isPrivateFolder(const QByteArray &path) {
      struct stat status;
      return ::lstat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
             status.st_uid == ::geteuid() && (status.st_mode & 07777) == 0700;
    }
  }

  QString Project::createProcessFolder() {
    const QString named = temporaryFolder();
    const QByteArray path = QFile::encodeName(named);
    QDir().mkpath(QFileInfo(named).absolutePath());
    // Made by this process alone, or else taken only as this user's own private folder: its
    // name is one that others can foresee, and what they make there the projects write into.
    if (::mkdir(path.constData(), 0700) == 0) {
      ::chmod(path.constData(), 0700);
      return named;
    }
    const bool taken = errno == EEXIST;
    if (taken && isPrivateFolder(path)) {
      return named;
    }
    // Whatever holds the name (another user's folder or link, a file), a folder of a name
    // nobody can foresee, made by this process alone with mode 0700, serves instead: anyone
    // could otherwise keep this user from starting the program by taking every process's name.
    QByteArray fresh = path + ".XXXXXX";
    if (!taken || !::mkdtemp(fresh.data())) {
      warn(tr("Cannot create project directory."));
      throw IException(IException::IoError,
                       tr("Unable to create folder [%1] when trying to initialize project")
                           .arg(named),
                       TAVI_FILEINFO);
    }
    return QFile::decodeName(fresh);
  }

  void Project::createFolders() {
    m_processFolder = createProcessFolder();
    m_projectRoot = std::make_unique<QDir>(m_processFolder + "/tmpProject");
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

  QStringList Project::images(QStringList fileNames) {
    QStringList result;
    for (const QString &fileName : fileNames) {
      try {
        Cube cube(FileName(fileName), "r");
        result.append(fileName);
      }
      catch (IException &) {
      }
    }
    return result;
  }

  QList<ImageList *> Project::images() {
    return m_images;
  }

  QList<ControlList *> Project::controls() {
    return m_controls;
  }

  Image *Project::image(QString id) {
    return m_idToImageMap.value(id);
  }

  ImageList *Project::imageList(QString name) {
    for (ImageList *list : m_images) {
      if (list->name() == name) {
        return list;
      }
    }
    return nullptr;
  }

  Control *Project::control(QString id) {
    return m_idToControlMap.value(id);
  }

  ControlList *Project::controlList(QString name) {
    for (ControlList *list : m_controls) {
      if (list->name() == name) {
        return list;
      }
    }
    return nullptr;
  }

  ImageList *Project::createOrRetrieveImageList(QString name) {
    ImageList *result = imageList(name);
    if (!result) {
      result = new ImageList;
      result->setName(name);
      result->setPath(name);
      connect(result, SIGNAL(destroyed(QObject *)), this, SLOT(imageListDeleted(QObject *)));
      m_images.append(result);
    }
    return result;
  }

  ControlList *Project::createOrRetrieveControlList(QString name) {
    ControlList *result = controlList(name);
    if (!result) {
      result = new ControlList;
      result->setName(name);
      result->setPath(name);
      connect(result, SIGNAL(destroyed(QObject *)), this, SLOT(controlListDeleted(QObject *)));
      emit controlListAdded(result);
      m_controls.append(result);
    }
    return result;
  }

  QString Project::nextImageListGroupName() {
    QString greatest;
    for (ImageList *list : m_images) {
      if (list->name().contains("Group") && list->name() > greatest) {
        greatest = list->name();
      }
    }
    if (greatest.isEmpty()) {
      return tr("Group%1").arg(m_images.count() + 1);
    }
    const int number = QString(greatest).remove("Group").toInt();
    return tr("Group%1").arg(number + 1);
  }

  Directory *Project::directory() const {
    return m_directory;
  }

  bool Project::isTemporaryProject() const {
    return m_isTemporaryProject;
  }

  QMutex *Project::mutex() {
    return &m_mutex;
  }

  QUndoStack *Project::undoStack() {
    return &m_undoStack;
  }

  QString Project::name() const {
    return m_name;
  }

  void Project::setName(QString newName) {
    m_name = newName;
    emit nameChanged(m_name);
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

  QDir Project::addDataFolder(const QString &root, const QString &prefix, const QString &message) {
    QDir folder(root);
    int number = 1;
    while (folder.exists(prefix + QString::number(number))) {
      number++;
    }
    const QString candidate = prefix + QString::number(number);
    if (!folder.mkpath(candidate)) {
      throw IException(IException::IoError, message.arg(candidate).arg(folder.absolutePath()),
                       TAVI_FILEINFO);
    }
    folder.cd(candidate);
    return folder;
  }

  QDir Project::addImageFolder(QString prefix) {
    return addDataFolder(imageDataRoot(), prefix, tr("Could not create image directory [%1] in [%2]."));
  }

  QDir Project::addCnetFolder(QString prefix) {
    return addDataFolder(cnetRoot(), prefix,
                         tr("Could not create control network directory [%1] in [%2]."));
  }

  ProgressBar *Project::progress() {
    return m_imageReader->progress();
  }

  QList<QAction *> Project::userPreferenceActions() {
    return m_imageReader->actions(ImageDisplayProperties::AllProperties);
  }

  void Project::addImages(QStringList imageFiles) {
    // No name gives no batch, and only a batch gives the lock back.
    if (imageFiles.isEmpty()) {
      return;
    }
    if (m_numImagesCurrentlyReading == 0) {
      m_imageReadingMutex.lock();
    }
    m_numImagesCurrentlyReading += imageFiles.count();
    m_imageReader->read(imageFiles);
  }

  void Project::addImages(ImageList newImages) {
    fileImages(newImages, false);
  }

  void Project::imagesReady(ImageList images) {
    fileImages(images, true);
  }

  void Project::fileImages(ImageList images, bool fromReader) {
    // The reader leaves out the files it could not read: the names still out are done when the
    // reader is, however few images it delivered.
    if (fromReader) {
      m_numImagesCurrentlyReading =
          m_imageReader->isReading()
              ? std::max(0, m_numImagesCurrentlyReading - images.count())
              : 0;
    }
    if (!images.isEmpty()) {
      ImageList *list = createOrRetrieveImageList(
          FileName(images.first()->fileName()).dir().dirName());
      for (Image *image : images) {
        connect(image, SIGNAL(destroyed(QObject *)), this, SLOT(imageClosed(QObject *)));
        connect(this, SIGNAL(projectRelocated(Project *)), image, SLOT(updateFileName(Project *)));
        m_idToImageMap[image->id()] = image;
        list->append(image);
      }
    }

    QMutexLocker locker(&m_mutex);
    if (!m_images.isEmpty()) {
      emit imagesAdded(m_images.last());
    }
    for (Image *image : images) {
      image->closeCube();
    }
    if (fromReader && m_numImagesCurrentlyReading == 0) {
      m_imageReadingMutex.unlock();
    }
  }

  void Project::addControl(Control *control) {
    connect(control, SIGNAL(destroyed(QObject *)), this, SLOT(controlClosed(QObject *)));
    connect(this, SIGNAL(projectRelocated(Project *)), control, SLOT(updateFileName(Project *)));
    createOrRetrieveControlList(FileName(control->fileName()).dir().dirName())->append(control);
    m_idToControlMap.insert(control->id(), control);
    connect(control, &Control::modifiedChanged, this, &Project::noteUnsavedChanges);
    emit controlAdded(control);
    noteUnsavedChanges();
  }

  void Project::waitForImageReaderFinished() {
    QMutexLocker locker(&m_imageReadingMutex);
  }

  void Project::addToProject(WorkOrder *workOrder) {
    if (!workOrder) {
      return;
    }
    connect(workOrder, SIGNAL(finished(WorkOrder *)), this, SIGNAL(workOrderFinished(WorkOrder *)));
    workOrder->setPrevious(lastNotUndoneWorkOrder());

    // An order whose execute step declines or fails leaves no trace.
    bool executed = false;
    try {
      executed = workOrder->execute();
    }
    catch (...) {
      delete workOrder;
      throw;
    }
    if (!executed) {
      delete workOrder;
      return;
    }
    if (workOrder->previous()) {
      workOrder->previous()->setNext(workOrder);
    }
    m_workOrderHistory.append(workOrder);
    emit workOrderStarting(workOrder);

    // A copy of a menu's entry is the menu's child, and menus go when they close or with their
    // window: an order the project keeps is the project's alone, whichever goes first.
    if (workOrder->createsCleanState()) {
      // Not on the undo stack, so nobody else owns it: it lives as long as the project.
      workOrder->setParent(this);
      m_undoStack.setClean();
    }
    else {
      workOrder->setParent(nullptr);
      // The push deletes the undone orders above the stack's index. One of them may still run
      // its redo with an undo queued behind it: deleted now, its derived parts would go under
      // the running phase and its effects would stay, though the history shows it undone.
      waitForStableWorkOrders(m_undoStack.index());
      // A first redo that raises leaves the order off the stack, not started: in the history
      // it would be the order every later one waits for.
      try {
        m_undoStack.push(workOrder);
      }
      catch (...) {
        m_workOrderHistory.removeAll(QPointer<WorkOrder>(workOrder));
        delete workOrder;
        throw;
      }
    }
    m_workOrderHistory.removeAll(QPointer<WorkOrder>());
  }

  QList<WorkOrder *> Project::workOrderHistory() {
    QList<WorkOrder *> result;
    for (const QPointer<WorkOrder> &workOrder : m_workOrderHistory) {
      result.append(workOrder);
    }
    return result;
  }

  WorkOrder *Project::lastNotUndoneWorkOrder() {
    // The stack knows what is undone. An order undone while its redo runs still reads redoing,
    // and one undone while it waited reads not started: an order that followed one of them waited
    // for an order the push drops, for ever. One redone while its undo runs reads undoing: an
    // order that passed it over ran ahead of it.
    QSet<const QUndoCommand *> done;
    QSet<const QUndoCommand *> undone;
    for (int i = 0; i < m_undoStack.count(); i++) {
      (i < m_undoStack.index() ? done : undone).insert(m_undoStack.command(i));
    }
    for (int i = m_workOrderHistory.count() - 1; i >= 0; i--) {
      WorkOrder *workOrder = m_workOrderHistory[i];
      if (!workOrder || undone.contains(workOrder)) {
        continue;
      }
      if (done.contains(workOrder) || (!workOrder->isUndone() && !workOrder->isUndoing())) {
        return workOrder;
      }
    }
    return nullptr;
  }

  const WorkOrder *Project::lastNotUndoneWorkOrder() const {
    return const_cast<Project *>(this)->lastNotUndoneWorkOrder();
  }

  bool Project::hasUnsavedChanges() const {
    if (!m_undoStack.isClean()) {
      return true;
    }
    for (const ControlList *list : m_controls) {
      for (const Control *control : *list) {
        if (control->isModified()) {
          return true;
        }
      }
    }
    return false;
  }

  void Project::noteUnsavedChanges() {
    const bool changes = hasUnsavedChanges();
    if (changes != m_announcedUnsavedChanges) {
      m_announcedUnsavedChanges = changes;
      emit unsavedChangesChanged(changes);
    }
  }

  void Project::warn(QString text) {
    for (const QString &line : text.split("\n")) {
      storeWarning(line);
      if (m_directory) {
        m_directory->showWarning(line);
      }
    }
  }

  void Project::storeWarning(QString text) {
    m_warnings.append(text);
  }

  QStringList Project::warnings() const {
    return m_warnings;
  }

  namespace {
    /**
     * Whether the entry is that object. The object may be half destroyed (these run from its
     * destroyed() signal), so neither pointer is cast: every class listed here has QObject as
     * its first base, at the object's own address.
     */
    bool sameObject(const void *entry, const QObject *object) {
      return entry == static_cast<const void *>(object);
    }

    //! Removes the first entry that is the object.
    template <typename List>
    void removeFirst(List &list, const QObject *object) {
      for (int i = 0; i < list.count(); i++) {
        if (sameObject(list[i], object)) {
          list.removeAt(i);
          return;
        }
      }
    }

    template <typename Map>
    void removeValue(Map &map, const QObject *object) {
      for (auto entry = map.begin(); entry != map.end(); ++entry) {
        if (sameObject(entry.value(), object)) {
          map.erase(entry);
          return;
        }
      }
    }
  }

  void Project::imageClosed(QObject *imageObject) {
    for (ImageList *list : m_images) {
      removeFirst(*list, imageObject);
    }
    removeValue(m_idToImageMap, imageObject);
  }

  void Project::controlClosed(QObject *controlObject) {
    for (ControlList *list : m_controls) {
      removeFirst(*list, controlObject);
    }
    removeValue(m_idToControlMap, controlObject);
    noteUnsavedChanges();
  }

  void Project::imageListDeleted(QObject *imageList) {
    removeFirst(m_images, imageList);
  }

  void Project::controlListDeleted(QObject *controlList) {
    removeFirst(m_controls, controlList);
  }

  void Project::waitForStableWorkOrders(int first) {
    for (;;) {
      bool busy = false;
      for (int i = first; i < m_undoStack.count() && !busy; i++) {
        const WorkOrder *workOrder = dynamic_cast<const WorkOrder *>(m_undoStack.command(i));
        // A queued request starts from the end of the phase it waits for, so
        // waiting for the running phases waits for the chains they start.
        busy = workOrder && (workOrder->isRedoing() || workOrder->isUndoing());
      }
      if (!busy) {
        return;
      }
      // No input meanwhile: a click could start another order in the middle of this one's
      // push, or of the project's end.
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents |
                                          QEventLoop::ExcludeUserInputEvents,
                                      50);
    }
  }

  void Project::undoUnsavedDiskChanges() {
    const int current = m_undoStack.index();
    const int clean = std::max(0, m_undoStack.cleanIndex());
    int lowest = -1;
    for (int i = current - 1; i >= clean; i--) {
      const WorkOrder *workOrder = dynamic_cast<const WorkOrder *>(m_undoStack.command(i));
      if (workOrder && workOrder->modifiesDiskState()) {
        lowest = i;
      }
    }
    if (lowest >= 0) {
      // Run from the destructor, which raises nothing: an undo that fails (a network file
      // already gone) ends the undoing, with its message.
      try {
        m_undoStack.setIndex(lowest);
      }
      catch (IException &e) {
        e.print();
      }
      // The undo phases run partly on pool threads and touch the images and
      // controls that are deleted next; they must have ended first.
      waitForStableWorkOrders();
    }
  }

  void Project::deleteAllProjectFiles() {
    for (ImageList *list : m_images) {
      list->deleteFromDisk(this);
    }
    for (ControlList *list : m_controls) {
      list->deleteFromDisk(this);
    }
    if (!QDir().rmdir(imageDataRoot())) {
      warn(tr("Did not properly clean up images folder [%1] in project").arg(imageDataRoot()));
    }
    if (!QDir().rmdir(cnetRoot())) {
      warn(tr("Did not properly clean up control network folder [%1] in project").arg(cnetRoot()));
    }
    if (!QDir().rmdir(projectRoot())) {
      warn(tr("Did not properly clean up project in [%1]").arg(projectRoot()));
    }
    // The folder of this process's temporary projects goes with its last
    // project; nothing above it (the temporary folder itself) is touched.
    const QString parent = QFileInfo(projectRoot()).absolutePath();
    if (parent == m_processFolder) {
      QDir().rmdir(parent);
    }
  }

  void Project::requirePlainName(const QString &name, const QString &projectFile) {
    // A "$" starts a variable that the name's expansion would replace by a path of its own.
    if (name.contains('/') || name.contains('\\') || name.contains('$') || name == "." ||
        name == "..") {
      throw IException(IException::IoError,
                       tr("The name [%1] in [%2] is not a plain file or folder name")
                           .arg(name)
                           .arg(projectFile),
                       TAVI_FILEINFO);
    }
  }

  void Project::requireNoLinkBelow(const QString &root, const QString &path) {
    const QString top = QDir::cleanPath(root);
    const QString cleaned = QDir::cleanPath(path);
    const bool below = cleaned.startsWith(top + "/");
    QString current = below ? top : QFileInfo(cleaned).absolutePath();
    const QString rest = below ? cleaned.mid(top.size() + 1) : QFileInfo(cleaned).fileName();
    for (const QString &name : rest.split('/', Qt::SkipEmptyParts)) {
      current += "/" + name;
      struct stat status;
      if (::lstat(QFile::encodeName(current).constData(), &status) != 0) {
        return;
      }
      if (S_ISLNK(status.st_mode)) {
        throw IException(IException::IoError,
                         tr("[%1] is a link, which a project's files and folders may not be: a "
                            "save would write where it leads, outside the project's folder")
                             .arg(current),
                         TAVI_FILEINFO);
      }
    }
  }

  void Project::openForReading(QFile &file, const QString &root, const QString &path) {
    const QString cannotOpen = tr("Unable to open [%1] with read access").arg(path);
    try {
      requireNoLinkBelow(root, path);
    }
    catch (IException &e) {
      throw IException(e, IException::IoError, cannotOpen, TAVI_FILEINFO);
    }
    // Opened without waiting, so that a FIFO is seen for what it is before a read waits on it.
    const int descriptor = ::open(QFile::encodeName(path).constData(),
                                  O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    struct stat status;
    const bool known = descriptor >= 0 && ::fstat(descriptor, &status) == 0;
    if (known && !S_ISREG(status.st_mode)) {
      ::close(descriptor);
      throw IException(notARegularFile(path), IException::IoError, cannotOpen, TAVI_FILEINFO);
    }
    if (!known ||
        ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0 ||
        !file.open(descriptor, QFile::ReadOnly, QFileDevice::AutoCloseHandle)) {
      if (descriptor >= 0) {
        ::close(descriptor);
      }
      throw IException(IException::IoError, cannotOpen, TAVI_FILEINFO);
    }
  }

  void Project::save() {
    if (m_isTemporaryProject) {
      const QString newDestination =
          QFileDialog::getSaveFileName(nullptr, tr("Project Location"), QString("."));
      if (newDestination.isEmpty()) {
        return;
      }
      save(FileName(QFileInfo(newDestination).absoluteFilePath()), true);
      deleteAllProjectFiles();
      relocateProjectRoot(newDestination);
      m_isTemporaryProject = false;
    }
    else {
      save(FileName(QFileInfo(projectRoot()).absoluteFilePath()), false);
    }
  }

  void Project::writeDocument(const QString &path, const QString &cannotOpen,
                              const QString &cannotWrite,
                              const std::function<void(QXmlStreamWriter &)> &write) const {
    QByteArray bytes;
    {
      QXmlStreamWriter stream(&bytes);
      stream.setAutoFormatting(true);
      stream.writeStartDocument();
      write(stream);
      stream.writeEndDocument();
    }
    replaceFile(path, cannotOpen, cannotWrite, [&](const QString &newFile) {
      // Unbuffered, so that the write that fails leaves the system's reason: a buffer's flush
      // cut short has none, and the save said "Unknown error". Read and write, as an opening
      // for writing alone truncates the new file (see ReplacementFile).
      QFile file(newFile);
      if (!file.open(QFile::ReadWrite | QFile::Unbuffered) ||
          !WholeDeviceWrite::write(file, bytes)) {
        throw IException(IException::IoError, cannotWrite + ": " + file.errorString(),
                         TAVI_FILEINFO);
      }
    });
  }

  void Project::replaceFile(const QString &path, const QString &cannotOpen,
                            const QString &cannotWrite,
                            const std::function<void(const QString &)> &write,
                            const std::function<void()> &committed) const {
    // A link would have the replacement written where it leads.
    try {
      requireNoLinkBelow(m_savingFolder ? m_savingRoot : QFileInfo(path).absolutePath(), path);
    }
    catch (IException &e) {
      throw IException(e, IException::IoError, cannotOpen, TAVI_FILEINFO);
    }
    // The new file beside the old one is renamed over it once written whole;
    // a write that fails, or an error on the way, removes the new file.
    auto replacement = std::make_unique<ReplacementFile>(path, cannotOpen);
    write(replacement->path());
    m_pendingDocuments.push_back({std::move(replacement), cannotWrite, committed});
    if (!m_savingFolder) {
      commitPendingDocuments();
    }
  }

  void Project::commitPendingDocuments() const {
    std::vector<PendingDocument> documents;
    documents.swap(m_pendingDocuments);
    for (PendingDocument &document : documents) {
      try {
        document.file->commit();
      }
      catch (IException &e) {
        throw IException(e, IException::IoError, document.cannotWrite, TAVI_FILEINFO);
      }
      if (document.committed) {
        document.committed();
      }
    }
  }

  void Project::save(FileName newPath, bool verifyPathDoesntExist) {
    ChosenFileName::requireWhole(newPath.original());
    if (verifyPathDoesntExist && QFile::exists(newPath.toString())) {
      throw IException(IException::IoError,
                       tr("Projects may not be saved to an existing path [%1]; please select a "
                          "new path or delete the current folder")
                           .arg(newPath.original()),
                       TAVI_FILEINFO);
    }
    // A copy would leave out the lists the open could not read, or copy files it could not read
    // as if they were whole (through a link, out of the project): only a save in place keeps
    // them, as they are.
    if (!m_unreadLists.isEmpty() && FileName(newPath) != FileName(projectRoot())) {
      throw IException(IException::IoError,
                       tr("Unable to save project at [%1] because the lists [%2] could not be "
                          "read when the project was opened, and a copy would be without them; "
                          "the project's own folder keeps them as they are")
                           .arg(newPath.original())
                           .arg(listNames(m_unreadLists)),
                       TAVI_FILEINFO);
    }
    // What the open could not read of a file is not in the project, and a save in place would
    // write the file anew without it (a project.xml cut short holds every image list it names).
    if (!m_filesNotReadWhole.isEmpty() && FileName(newPath) == FileName(projectRoot())) {
      // A file the open refused as no regular file was not read at all: the refusal says so.
      IException notRegular;
      bool anyNotRegular = false;
      for (int i = m_filesNotReadWhole.count() - 1; i >= 0; i--) {
        if (m_filesNotRegular.contains(m_filesNotReadWhole[i])) {
          notRegular.append(notARegularFile(m_filesNotReadWhole[i]));
          anyNotRegular = true;
        }
      }
      const QString refusal =
          anyNotRegular
              ? tr("Unable to save project at [%1] because the files [%2] could not be read when "
                   "the project was opened, and a save in place would write them without what "
                   "they hold; every file is left as it is: mend them and open the project "
                   "again, or write what was read to a new folder with Save Project As")
              : tr("Unable to save project at [%1] because the files [%2] could not be read to "
                   "their end when the project was opened, and a save in place would write them "
                   "without what they hold past that point; every file is left as it is: mend "
                   "them and open the project again, or write what was read to a new folder "
                   "with Save Project As");
      const QString text = refusal.arg(newPath.original()).arg(m_filesNotReadWhole.join(", "));
      if (anyNotRegular) {
        throw IException(notRegular, IException::IoError, text, TAVI_FILEINFO);
      }
      throw IException(IException::IoError, text, TAVI_FILEINFO);
    }
    // The folders this save makes, the deepest first: a failed save takes them away again, so
    // that nothing of it is in the way of the next one.
    QStringList madeFolders;
    for (QFileInfo folder(QFileInfo(newPath.toString()).absoluteFilePath());
         !folder.exists() && !folder.isSymLink() && !folder.isRoot();
         folder = QFileInfo(folder.absolutePath())) {
      madeFolders.append(folder.absoluteFilePath());
    }
    if (!QDir().mkpath(newPath.toString())) {
      removeMadeFolders(madeFolders);
      throw IException(IException::IoError,
                       tr("Unable to save project at [%1] because we could not create the folder")
                           .arg(newPath.original()),
                       TAVI_FILEINFO);
    }
    auto writeFile = [&](const QString &name, const std::function<void(QXmlStreamWriter &)> &write) {
      const QString path = newPath.toString() + "/" + name;
      writeDocument(path,
                    tr("Unable to save project at [%1] because the file [%2] could not be opened "
                       "for writing")
                        .arg(newPath.original())
                        .arg(path),
                    tr("Unable to save project at [%1] because the file [%2] could not be written")
                        .arg(newPath.original())
                        .arg(path),
                    write);
    };
    if (FileName(newPath) == FileName(projectRoot())) {
      removeReplacementLeftovers();
    }
    // No file of the folder is replaced before every one has been written.
    m_pendingDocuments.clear();
    m_savingFolder = true;
    m_savingRoot = newPath.toString();
    try {
      writeFile("project.xml", [&](QXmlStreamWriter &stream) { save(stream, newPath); });
      writeFile("history.xml", [&](QXmlStreamWriter &stream) { saveHistory(stream); });
      writeFile("warnings.xml", [&](QXmlStreamWriter &stream) { saveWarnings(stream); });
      writeFile("directory.xml", [&](QXmlStreamWriter &stream) {
        if (m_directory) {
          m_directory->save(stream, newPath);
        }
      });
      m_savingFolder = false;
      commitPendingDocuments();
    }
    catch (...) {
      m_savingFolder = false;
      m_pendingDocuments.clear();
      removeMadeFolders(madeFolders);
      throw;
    }
  }

  void Project::removeReplacementLeftovers() const {
    // The files this project writes, by folder: a replacement's new file is the name followed
    // by ".new-" and six letters or digits, and a writer that replaces its own file (a
    // network's) gives its new file beside that one six more after a ".". Files of other names
    // are the user's, however alike.
    QMap<QString, QStringList> written;
    written[projectRoot()] = QStringList{"project.xml", "history.xml", "warnings.xml",
                                         "directory.xml"};
    for (const ImageList *list : m_images) {
      written[imageDataRoot() + "/" + list->path()].append("images.xml");
    }
    for (const ControlList *list : m_controls) {
      const QString folder = cnetRoot() + "/" + list->path();
      written[folder].append("controlNetworks.xml");
      for (const Control *control : *list) {
        if (QFileInfo(control->fileName()).absolutePath() == QFileInfo(folder).absoluteFilePath()) {
          written[folder].append(QFileInfo(control->fileName()).fileName());
        }
      }
    }
    for (auto folder = written.begin(); folder != written.end(); ++folder) {
      QStringList names;
      for (const QString &name : folder.value()) {
        names.append(QRegularExpression::escape(name));
      }
      const QRegularExpression leftover("^(" + names.join('|') +
                                        ")\\.new-[A-Za-z0-9]{6}(\\.[A-Za-z0-9]{6})?$");
      const QDir dir(folder.key());
      for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        if (leftover.match(name).hasMatch()) {
          QFile::remove(dir.filePath(name));
        }
      }
    }
  }

  void Project::removeMadeFolders(const QStringList &folders) {
    if (!folders.isEmpty()) {
      QDir(folders.first()).removeRecursively();
    }
    for (const QString &folder : folders) {
      QDir().rmdir(folder);
    }
  }

  void Project::save(QXmlStreamWriter &stream, FileName newProjectRoot) const {
    // The entries of the lists the open could not read follow the lists of their kind, as
    // they were read: what could not be read is never dropped.
    auto writeLists = [&](const char *group, const char *element, const auto &lists) {
      QList<const UnreadList *> unread;
      for (const UnreadList &list : m_unreadLists) {
        if (list.element() == element) {
          unread.append(&list);
        }
      }
      if (lists.isEmpty() && unread.isEmpty()) {
        return;
      }
      stream.writeStartElement(group);
      for (const auto *list : lists) {
        list->save(stream, this, newProjectRoot);
      }
      for (const UnreadList *list : unread) {
        list->save(stream);
      }
      stream.writeEndElement();
    };
    stream.writeStartElement("project");
    stream.writeAttribute("name", m_name);
    writeLists("controlNets", "controlList", m_controls);
    writeLists("imageLists", "imageList", m_images);
    stream.writeEndElement();
  }


  void Project::saveHistory(QXmlStreamWriter &stream) const {
    stream.writeStartElement("history");
    for (const QPointer<WorkOrder> &workOrder : m_workOrderHistory) {
      if (workOrder) {
        workOrder->save(stream);
      }
    }
    stream.writeEndElement();
  }

  namespace {
    /**
     * The text without the characters XML cannot hold (control characters,
     * U+FFFE and U+FFFF, halves of surrogate pairs alone): given one, the
     * writer fails, and with it the whole save.
     */
    QString writableText(const QString &text) {
      QString writable;
      for (int i = 0; i < text.size(); i++) {
        const ushort c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
          writable += text[i];
          writable += text[++i];
        }
        else if (c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c < 0xD800) ||
                 (c >= 0xE000 && c < 0xFFFE)) {
          writable += text[i];
        }
      }
      return writable;
    }
  }

  // A warning's empty line, or one of characters XML cannot hold only, would
  // be written as an empty warning, which reading drops: the project read
  // back and saved again wrote another file.
  void Project::saveWarnings(QXmlStreamWriter &stream) const {
    stream.writeStartElement("warnings");
    for (const QString &warning : m_warnings) {
      const QString text = writableText(warning);
      if (text.isEmpty()) {
        continue;
      }
      stream.writeStartElement("warning");
      stream.writeAttribute("text", text);
      stream.writeEndElement();
    }
    stream.writeEndElement();
  }

  void Project::relocateProjectRoot(QString newRoot) {
    *m_projectRoot = QDir(newRoot);
    emit projectRelocated(this);
  }

  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED

  void Project::open(QString projectPathStr) {
    ChosenFileName::requireWhole(projectPathStr);
    const FileName projectPath(projectPathStr);
    XmlHandler handler(this);
    XmlStackedHandlerReader reader;
    const int unreadBefore = m_unreadLists.count();
    try {
      readProjectFiles(projectPath, handler, reader);
    }
    catch (IException &e) {
      if (m_unreadLists.count() == unreadBefore) {
        throw;
      }
      IException both = unreadListsError(projectPath, unreadBefore);
      both.append(e);
      throw both;
    }
    emit projectLoaded(this);
    // The window goes on with what was read; the error names what was not.
    if (m_unreadLists.count() > unreadBefore) {
      throw unreadListsError(projectPath, unreadBefore);
    }
  }

  IException Project::unreadListsError(const FileName &projectPath, int firstUnread) const {
    const QList<UnreadList> unread = m_unreadLists.mid(firstUnread);
    IException error(IException::IoError,
                     tr("The project [%1] opened without the lists [%2], which could not be "
                        "read; a save in place keeps their entries in project.xml and leaves "
                        "their folders as they are")
                         .arg(projectPath.original())
                         .arg(listNames(unread)),
                     TAVI_FILEINFO);
    // Each reason with its causes beneath it, in the lists' order.
    for (int i = unread.count() - 1; i >= 0; i--) {
      error.append(unread[i].reason());
    }
    return error;
  }

  void Project::readProjectFiles(const FileName &projectPath, XmlHandler &handler,
                                 XmlStackedHandlerReader &reader) {
    struct ProjectFile {
      const char *name;
      QString failure;
    };
    const ProjectFile files[] = {
        {"/project.xml", tr("Failed to open project [%1]")},
        {"/history.xml", tr("Failed to read history from project [%1]")},
        {"/warnings.xml", tr("Failed to read warnings from project [%1]")},
        {"/directory.xml", tr("Failed to read GUI state from project [%1]")}};
    const QString root = projectPath.expanded();
    for (const ProjectFile &projectFile : files) {
      const QString path = projectPath.toString() + projectFile.name;
      QFile file;
      try {
        openForReading(file, root, path);
      }
      catch (IException &) {
        if (isNoRegularFile(path)) {
          m_filesNotRegular.append(path);
        }
        throw;
      }
      // Only a folder with a project file becomes the project: a temporary project made real
      // in its temporary folder would be saved there without a question, and removed with that
      // folder by the program's next start.
      if (projectFile.name == files[0].name) {
        // The folders that every list's folder lies in; a link there would lead a save away.
        requireNoLinkBelow(root, imageDataRoot(root));
        requireNoLinkBelow(root, cnetRoot(root));
        m_isTemporaryProject = false;
        *m_projectRoot = QDir(root);
        // Each file there stays listed until it has read to its end; one the open does not reach
        // (it ends before) is not read either. A file that is not there holds nothing to lose.
        for (const ProjectFile &each : files) {
          const QFileInfo found(projectPath.toString() + each.name);
          if (found.exists() || found.isSymLink()) {
            m_filesNotReadWhole.append(found.filePath());
          }
        }
      }
      reader.pushContentHandler(&handler);
      reader.setDocumentName(path);
      XmlParseFailure parseFailure(path);
      reader.setErrorHandler(&parseFailure);
      QXmlInputSource source(&file);
      const bool parsed = reader.parse(source);
      reader.setErrorHandler(nullptr);
      if (parsed) {
        m_filesNotReadWhole.removeAll(path);
      }
      else {
        warn(projectFile.failure.arg(projectPath.original()) + "\n" + parseFailure.reason().toString());
      }
      while (reader.topContentHandler()) {
        reader.popContentHandler();
      }
      if (projectFile.name == files[0].name) {
        removeReplacementLeftovers();
      }
    }
  }

  QT_WARNING_POP
}
