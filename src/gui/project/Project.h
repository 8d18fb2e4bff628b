#ifndef Project_h
#define Project_h

#include <functional>
#include <memory>
#include <vector>

#include <QDir>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUndoStack>

#include "ImageList.h"
#include "UnreadList.h"

class QFile;
class QXmlStreamWriter;

namespace Tavi {
  class Control;
  class ControlList;
  class Directory;
  class FileName;
  class ImageReader;
  class ProgressBar;
  class ReplacementFile;
  class WorkOrder;
  class XmlStackedHandlerReader;

  /**
   * The document of the project window: one folder on disk (the project
   * root) holding the images and control networks brought into it in named
   * lists below "images" and "cnets", the undo stack and history of the
   * work orders run on it, and the warnings shown to the user. A new
   * project is temporary, in a private folder under the system's temporary
   * folder named after user, application and process id; it becomes real
   * when it is saved to a chosen folder or an existing project is opened.
   * Others can foresee that name: the process makes the folder with mode
   * 0700 and uses one that exists only when it is this user's own plain
   * folder of that mode, so that nobody else can put files or links there;
   * when the name is taken by anything else, the folder is one of that name
   * followed by "." and six letters or digits nobody can foresee, made by
   * the process alone, so that nobody can keep the user from starting it.
   *
   * Ownership: the project owns its lists and every image and control in
   * them, and the entries (values) of the lists an open could not read,
   * which only a save in place writes and nothing else touches. A work
   * order that addToProject() keeps is the project's alone, whatever object
   * it was a child of (a menu): the undo stack owns those pushed onto it,
   * the project those that create a clean state.
   *
   * Threads: everything runs on the GUI thread except the image reader's
   * workers, which lock mutex() while they compute a footprint the cube does
   * not store; the project holds the same mutex while it announces new
   * images, and hands it to the control networks it imports. The
   * image-reading lock is held while image names are being read, so that a
   * worker thread can wait for the reading to end.
   */
  class Project : public QObject {
      Q_OBJECT

    public:
      Project(Directory &directory, QObject *parent = nullptr);
      ~Project() override;

      static QStringList images(QStringList fileNames);

      QList<ImageList *> images();
      QList<ControlList *> controls();
      Image *image(QString id);
      ImageList *imageList(QString name);
      Control *control(QString id);
      ControlList *controlList(QString name);
      ImageList *createOrRetrieveImageList(QString name);
      ControlList *createOrRetrieveControlList(QString name);
      QString nextImageListGroupName();

      Directory *directory() const;
      bool isTemporaryProject() const;
      QMutex *mutex();
      QUndoStack *undoStack();
      QString name() const;
      QString projectRoot() const;
      QString imageDataRoot() const;
      QString cnetRoot() const;
      static QString imageDataRoot(QString projectRoot);
      static QString cnetRoot(QString projectRoot);

      QDir addImageFolder(QString prefix);
      QDir addCnetFolder(QString prefix);

      ProgressBar *progress();
      QList<QAction *> userPreferenceActions();

      void addImages(QStringList imageFiles);
      void addImages(ImageList newImages);
      void addControl(Control *control);
      //! Blocks until no image names are being read; never from the thread that asked for them.
      void waitForImageReaderFinished();

      void addToProject(WorkOrder *workOrder);
      QList<WorkOrder *> workOrderHistory();
      /**
       * The latest order of the history that is not undone, for the orders
       * on the undo stack by its index: those above it are undone or will be
       * once their running phase ends (the next push drops them), those below
       * it are done or will be, whatever their status reads now. An order off
       * the stack (a save, one read from history.xml) counts while it is
       * neither undone nor undoing.
       */
      WorkOrder *lastNotUndoneWorkOrder();
      const WorkOrder *lastNotUndoneWorkOrder() const;

      /**
       * Whether the project changed since it was opened or last saved: its
       * undo stack is not clean, or one of its networks was edited (a view's
       * edits push nothing onto the stack). unsavedChangesChanged() tells
       * when the answer changes.
       */
      bool hasUnsavedChanges() const;

      void warn(QString text);
      QStringList warnings() const;

      void save();
      /**
       * Writes the project to the folder. A project that holds the entries
       * of lists its open could not read is saved in its own folder only,
       * those entries with it as they were; a save elsewhere is refused
       * with an I/O error naming the lists, before anything is written. A
       * project one of whose files the open could not read to its end is
       * not saved in its own folder: that save is refused with an I/O error
       * naming the files, before anything is written, and a save elsewhere
       * writes what was read.
       */
      void save(FileName newPath, bool verifyPathDoesntExist = true);
      void save(QXmlStreamWriter &stream, FileName newProjectRoot) const;
      void saveHistory(QXmlStreamWriter &stream) const;
      void saveWarnings(QXmlStreamWriter &stream) const;
      void relocateProjectRoot(QString newRoot);
      void deleteAllProjectFiles();

      /**
       * Writes one XML document of the project folder at path. The document
       * goes to a new file beside the old one; during a save of the folder
       * (save(FileName, bool)) every file written is renamed over its old
       * one only once all of them have been written, so that a save that
       * fails (a full disk, a read-only folder) leaves the previous files as
       * they were; outside a save the new file replaces the old one at once.
       * cannotOpen is the I/O error raised when the new file cannot be made,
       * cannotWrite the one raised when it cannot be written or renamed.
       */
      void writeDocument(const QString &path, const QString &cannotOpen, const QString &cannotWrite,
                         const std::function<void(QXmlStreamWriter &)> &write) const;

      /**
       * Writes one file of the project folder at path as writeDocument()
       * writes a document: write fills the new file it is given, beside the
       * old one, and raises its own error when it cannot; committed runs once
       * the new file has replaced the old one. No file is written through a
       * link below the folder being saved (requireNoLinkBelow).
       */
      void replaceFile(const QString &path, const QString &cannotOpen, const QString &cannotWrite,
                       const std::function<void(const QString &newFile)> &write,
                       const std::function<void()> &committed = {}) const;

      /**
       * Raises an I/O error naming the file when a name read from it is not
       * one plain file or folder name (it holds "/", "\\" or a "$" variable,
       * or is "." or ".."), so that no project file can make the project
       * read, write or delete outside its own folders.
       */
      static void requirePlainName(const QString &name, const QString &projectFile);

      /**
       * Raises an I/O error naming the first folder or file on the way from
       * the root down to the path that is a symbolic link: a project's files
       * are written in place, and a link would lead the writes out of its
       * folder. A path outside the root has only its own last name checked.
       */
      static void requireNoLinkBelow(const QString &root, const QString &path);

      /**
       * Opens a file of the project folder below the root for reading, or
       * raises the I/O error "Unable to open [path] with read access": also
       * for a link on the way (requireNoLinkBelow, the reason beneath) and
       * for a file that is no regular file, which is refused before anything
       * is read (a FIFO would hold the open for ever).
       */
      static void openForReading(QFile &file, const QString &root, const QString &path);

    signals:
      void controlListAdded(ControlList *controls);
      void controlAdded(Control *control);
      void imagesAdded(ImageList *images);
      void nameChanged(QString newName);
      void projectLoaded(Project *);
      void projectRelocated(Project *);
      void workOrderStarting(WorkOrder *);
      void workOrderFinished(WorkOrder *);
      void unsavedChangesChanged(bool hasUnsavedChanges);

    public slots:
      /**
       * Reads the project folder into the project. A list whose own file
       * does not read (missing, cut short, nested too deep, a link, a member
       * that does not read) is left out whole and its project.xml entry
       * kept as it was read (UnreadList), the rest is read on, and the open
       * ends, after projectLoaded, with an I/O error naming those lists with
       * each one's reason. A file of the folder that does not read to its
       * end (or is not reached, the open ending before it) keeps the project
       * from being saved in place.
       */
      void open(QString projectPathStr);
      void setName(QString newName);

    private slots:
      void imagesReady(ImageList images);
      void imageClosed(QObject *image);
      void controlClosed(QObject *control);
      void imageListDeleted(QObject *imageList);
      void controlListDeleted(QObject *controlList);
      //! Announces hasUnsavedChanges() when it differs from what was last announced.
      void noteUnsavedChanges();

    private:
      class XmlHandler;

      /**
       * Makes the folder of this process's temporary projects and gives its
       * path: the folder of the process's name, or one that exists there when
       * it is this user's own plain folder of mode 0700; when anything else
       * holds that name, a folder of that name followed by "." and six
       * letters or digits nobody can foresee, made by this process alone.
       */
      QString createProcessFolder();
      void createFolders();
      void storeWarning(QString text);
      //! Files a batch of images; the reader's batches also settle the count of names being read.
      void fileImages(ImageList images, bool fromReader);
      QDir addDataFolder(const QString &root, const QString &prefix, const QString &message);
      //! The folder of this process's temporary projects as its process id names it.
      static QString temporaryFolder();
      static void removeStaleTemporaryProjects();
      //! Reads the four files of open(); the lists left unread are in m_unreadLists, the
      //! files it found but did not read to their end in m_filesNotReadWhole.
      void readProjectFiles(const FileName &projectPath, XmlHandler &handler,
                            XmlStackedHandlerReader &reader);
      //! The error of an open that left the unread lists from that index on out.
      IException unreadListsError(const FileName &projectPath, int firstUnread) const;
      void undoUnsavedDiskChanges();
      //! Runs the event loop until no order on the stack from that index on runs a phase.
      void waitForStableWorkOrders(int first = 0);
      void commitPendingDocuments() const;
      /**
       * Removes the new files that replacements left in the project's own
       * folders (its root and its lists' folders) when the process that
       * wrote them was killed before it renamed or removed them: only those
       * of the names the project writes there (its four files, each list's
       * file, a network list's own networks), never a user's file of a name
       * that merely looks alike.
       */
      void removeReplacementLeftovers() const;
      //! Removes the folders a failed save made, the deepest (given first) with all in it.
      static void removeMadeFolders(const QStringList &folders);

      //! A written document of the save in progress, not yet renamed over its old file.
      struct PendingDocument {
        std::unique_ptr<ReplacementFile> file;
        QString cannotWrite;
        std::function<void()> committed;
      };

      std::unique_ptr<QDir> m_projectRoot;
      //! The folder of this process's temporary projects that holds the temporary root.
      QString m_processFolder;
      QPointer<Directory> m_directory;
      QList<ImageList *> m_images;
      QList<ControlList *> m_controls;
      //! The entries of the lists an open could not read, written back by a save in place.
      QList<UnreadList> m_unreadLists;
      /**
       * The files of the project's folder (project.xml, history.xml,
       * warnings.xml, directory.xml) that its open found but could not read
       * to their end, so that what follows the fault is not in the project:
       * a save in place would write them without it, and is refused.
       */
      QStringList m_filesNotReadWhole;
      //! The files of the four that the open refused as no regular files (a FIFO, a device, a folder).
      QStringList m_filesNotRegular;
      QMap<QString, Control *> m_idToControlMap;
      QMap<QString, Image *> m_idToImageMap;
      QString m_name;
      QStringList m_warnings;
      QList<QPointer<WorkOrder>> m_workOrderHistory;
      QPointer<ImageReader> m_imageReader;
      bool m_isTemporaryProject;
      int m_numImagesCurrentlyReading;
      QMutex m_mutex;
      QMutex m_imageReadingMutex;
      QUndoStack m_undoStack;
      //! The documents of the save in progress (GUI thread only); empty between saves.
      mutable std::vector<PendingDocument> m_pendingDocuments;
      //! Whether a save of the folder is in progress, so that documents wait for its end.
      mutable bool m_savingFolder = false;
      //! The folder that save writes, below which no file it writes may lead through a link.
      QString m_savingRoot;
      //! What unsavedChangesChanged() last told.
      bool m_announcedUnsavedChanges = false;
  };
}

#endif
