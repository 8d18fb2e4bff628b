#ifndef ImageReader_h
#define ImageReader_h

#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include "HandedOverCopy.h"
#include "ImageList.h"
#include "PvlObject.h"

class QAction;
class QMutex;
class QThread;

namespace Tavi {
  class Image;
  class ProgressBar;

  /**
   * Turns cube file names (or the Image objects of a mosaic project file)
   * into images without blocking the GUI: entries wait in a backlog and are
   * mapped in batches of 400 (20 with safe file open) onto the global thread
   * pool; each finished batch arrives through imagesReady(), without the
   * entries that failed. Those are printed, and named with their reasons
   * just before the batch arrives: imagesNotRead() for entries given by
   * file name, projectImagesNotRead() for Image objects, each handed back
   * whole, since a project may hold several of one file or one identifier
   * and its owner must tell which one failed. Every read image keeps
   * its cube open until its receiver closes it, so the batch size bounds the
   * number of open files.
   *
   * The reader, its backlog and its progress bar live on the thread that
   * owns it; only the per-entry work runs on pool threads, and each image is
   * moved to the owner's thread before it is delivered. The reading
   * preferences live in "Image Reader.config", written by the destructor.
   */
  class ImageReader : public QObject {
      Q_OBJECT

    public:
      ImageReader(QMutex *cameraMutex, bool requireFootprints = true, QObject *parent = nullptr);
      ~ImageReader() override;

      ProgressBar *progress();
      //! Whether entries are still to be delivered: a batch running or entries waiting for one.
      bool isReading() const;
      //! The preference actions for those property bits (ImageDisplayProperties::Property).
      QList<QAction *> actions(int propertiesToDisplay);

    signals:
      void imagesReady(ImageList images);
      //! Entries of a batch given by file name that gave no image, in their order, each with why.
      void imagesNotRead(QStringList fileNames, QStringList reasons);
      //! Likewise for the batch's Image objects, each as it was given.
      void projectImagesNotRead(QList<PvlObject> images, QStringList reasons);

    public slots:
      void askDefaultAlpha();
      void read(PvlObject imagesObject);
      void read(QStringList imageFileNames);
      void setOpenFilled(bool openFilled);
      void setSafeFileOpen(bool safeFileOpen);

    private slots:
      void imageReady(int index);
      void mappedFinished();

    private:
      //! What one entry gave: its image, or none and the reason.
      struct Outcome {
        Image *image = nullptr;
        //! The name of an entry given by file name.
        QString fileName;
        QString reason;
        bool fromProject = false;
        //! The Image object of an entry from a project.
        PvlObject projectImage;
      };

      //! Makes one image on a pool thread; a failed entry gives no image.
      class VariantToImageFunctor {
        public:
          typedef Outcome result_type;

          VariantToImageFunctor(QMutex *cameraMutex, bool requireFootprints, QThread *targetThread,
                                bool openFilled, int defaultAlpha);
          Outcome operator()(const QVariant &imageData);

        private:
          QMutex *m_mutex;
          QThread *m_targetThread;
          int m_defaultAlpha;
          bool m_openFilled;
          bool m_requireFootprints;
          //! Last: each copy Qt makes hands itself over to the pool thread that calls it.
          HandedOverCopy m_handOver;
      };

      void initProgress();
      void start();
      void readSettings();
      void writeSettings();
      QString settingsFileName() const;
      void widenProgress(int entries);

      QPointer<QAction> m_askAlphaAct;
      QList<QVariant> m_backlog;
      QMutex *m_mutex;
      QPointer<QAction> m_openFilledAct;
      QPointer<ProgressBar> m_progress;
      QPointer<QAction> m_safeFileOpenAct;
      QFutureWatcher<Outcome> *m_watcher;

      bool m_safeFileOpen;
      bool m_openFilled;
      int m_defaultAlpha;
      bool m_requireFootprints;
      bool m_mappedRunning;
  };
}

Q_DECLARE_METATYPE(Tavi::PvlObject)

#endif
