#ifndef Project_h
#define Project_h

#include <memory>

#include <QDir>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>

namespace Tavi {
  class Directory;
  class FileName;

  /**
   * The document of the project window: one folder on disk (the project
   * root) holding the images and control networks brought into it in named
   * lists, below "images" and "cnets".
   *
   * Threads: everything runs on the GUI thread except the image reader's
   * workers, which lock mutex() while they compute a footprint the cube does
   * not store; the project holds the same mutex while it announces new images.
   */
  class Project : public QObject {
      Q_OBJECT

    public:
      Project(Directory &directory, QObject *parent = nullptr);
      ~Project() override;

      Directory *directory() const;
      bool isTemporaryProject() const;
      QMutex *mutex();

      QString projectRoot() const;
      QString imageDataRoot() const;
      QString cnetRoot() const;
      static QString imageDataRoot(QString projectRoot);
      static QString cnetRoot(QString projectRoot);

      /**
       * Raises an I/O error naming the file when a name read from it is not
       * one plain file or folder name, so that no project file can make the
       * project read, write or delete outside its own folders.
       */
      static void requirePlainName(const QString &name, const QString &projectFile);

      void warn(QString text);

    private:
      void createFolders();

      std::unique_ptr<QDir> m_projectRoot;
      QPointer<Directory> m_directory;
      bool m_isTemporaryProject;
      QMutex m_mutex;
  };
}

#endif
