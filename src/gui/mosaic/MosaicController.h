#ifndef MosaicController_h
#define MosaicController_h

#include <memory>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "ImageList.h"
#include "PvlObject.h"

class QAction;
class QMenu;
class QMutex;
class QSettings;
class QStatusBar;
class QWidget;

namespace Tavi {
  class ImageFileListWidget;
  class ImageReader;
  class MosaicSceneWidget;
  class Pvl;
  class UnopenedProjectImages;

  /**
   * The hub of one open footprint mosaic: the images handed to it, the
   * reader that loads them, the image file list and two footprint scenes
   * (the main scene with its tools and a world view that follows it). It
   * hands each batch the reader delivers to the three widgets, applies the
   * user's thread limit to the process-wide pool, and reads and writes the
   * ".mos" project file (version 2, and version 1 converted in memory).
   *
   * Names are kept as full paths: cubes named relative to the current
   * folder, and project images whose FileName is relative (read against
   * the current folder, as always), are made absolute before they are read,
   * so that a saved project opens from any folder. Images of a read project
   * that cannot be opened are announced once, when the reader is done, and
   * kept: a save writes them back with their group and stacking value.
   * Cubes handed over by name that cannot be opened are announced then too,
   * each with the reader's reason.
   *
   * Ownership: the controller owns the widgets, the reader and the mutex;
   * the widgets are deleted with it, and so are the images still in its
   * list, which nobody else holds once their widgets are gone. The image
   * list owns nothing: an image leaves it when it is destroyed.
   *
   * Locking: the one mutex is the reader's, which holds it while it
   * computes a footprint the cube does not store. The controller holds it
   * while it announces a batch and closes the batch's cubes. It is not
   * recursive: nothing reached from the imagesAdded slots may lock it.
   * Everything else runs on the GUI thread.
   */
  class MosaicController : public QObject {
      Q_OBJECT

    public:
      MosaicController(QStatusBar *status, QSettings &settings);
      ~MosaicController() override;

      //! The reader's progress bar.
      QWidget *getProgress();
      ImageFileListWidget *getImageFileList();
      MosaicSceneWidget *getMosaicScene();
      MosaicSceneWidget *getMosaicWorldScene();

      //! The main scene's export actions, then the file list's.
      void addExportActions(QMenu &fileMenu);
      //! The reader's actions, the file list's, then a new "Set &Thread Limit" action.
      QList<QAction *> getSettingsActions();
      void saveSettings(QSettings &settings);

      //! The limit chosen by the user: 0 or 1 mean all threads, N >= 2 means N threads in all.
      int maxThreads() const {
        return m_maxThreads;
      }
      //! The images handed over so far, in arrival order.
      const ImageList &images() const {
        return *m_images;
      }

      //! The whole version-1 to version-2 conversion of a read project, in place.
      static void convertV1ToV2(Pvl &project);

    signals:
      void imagesAdded(ImageList images);
      void imagesAdded(ImageList *images);
      void allImagesClosed();
      /**
       * The reader has delivered all it was given, and these images of the
       * read project (their file names) could not be opened, each for the
       * reason of the same index; they stay in the project and are saved
       * with it. Savable tells whether the mosaic can be saved now: without a
       * map projection (none of a project's images opened, and it held none)
       * it cannot.
       */
      void projectImagesNotOpened(QStringList fileNames, QStringList reasons, bool savable);
      //! Likewise for the cubes handed over by name since the last announcement.
      void imagesNotOpened(QStringList fileNames, QStringList reasons);

    public slots:
      void saveProject(QString filename);
      void readProject(QString filename);
      void openImages(QStringList filenames);
      void openProjectImages(PvlObject projectImages);

    private slots:
      void changeMaxThreads();
      void imageClosed(QObject *image);
      void imagesReady(ImageList images);
      void noteImagesNotRead(QStringList fileNames, QStringList reasons);
      void noteProjectImagesNotRead(QList<PvlObject> images, QStringList reasons);
      void saveList();

    private:
      void applyMaxThreadCount();
      void announceNotOpened();

      std::unique_ptr<ImageList> m_images;
      QPointer<ImageFileListWidget> m_fileList;
      QPointer<MosaicSceneWidget> m_scene;
      QPointer<MosaicSceneWidget> m_worldScene;
      QPointer<ImageReader> m_imageReader;
      int m_maxThreads;
      std::unique_ptr<QMutex> m_mutex;
      std::unique_ptr<UnopenedProjectImages> m_unopened;
      //! Cubes handed over by name that could not be opened, and why, not yet announced.
      QStringList m_notOpened;
      QStringList m_notOpenedReasons;
  };
}

#endif
