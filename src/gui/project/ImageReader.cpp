/*
 * Reads images in the background, in batches, from file names or from the image objects of a
 * project. Both kinds wait in one backlog; start() takes a batch from its front and maps it over
 * pool threads, where the functor turns each entry into an outcome holding either an image or a
 * reason. When the batch ends, mappedFinished() hands out failures and images by signal and starts
 * the next batch until the backlog is empty. One batch runs at a time, guarded by m_mappedRunning.
 * The user's defaults are read from a settings file at construction and written back at
 * destruction.
 */
#include "ImageReader.h"

#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QSettings>
#include <QThread>
#include <QtConcurrentMap>

#include "FileName.h"
#include "IException.h"
#include "Image.h"
#include "ImageDisplayProperties.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SettingsFile.h"
#include "TabBar.h"
#include "ThreadHandOff.h"

namespace Tavi {
  ImageReader::ImageReader(QMutex *cameraMutex, bool requireFootprints, QObject *parent)
      : QObject(parent), m_mutex(cameraMutex) {
    // Known by name, so that the failed Image objects can be queued and recorded.
    qRegisterMetaType<QList<PvlObject>>("QList<PvlObject>");
    // These defaults must be set before readSettings(), which falls back on the present values for
    // keys the file does not have.
    m_safeFileOpen = false;
    m_openFilled = true;
    m_defaultAlpha = 60;
    m_requireFootprints = requireFootprints;
    m_mappedRunning = false;
    // First, since a damaged preferences file raises here, and the destructor would not free
    // what was made before.
    readSettings();

    m_progress = new ProgressBar(tr("Reading Images"));
    m_watcher = new QFutureWatcher<Outcome>;
    initProgress();
    // Connected once, before any future is set, since the same watcher serves every batch.
    connect(m_watcher, SIGNAL(resultReadyAt(int)), this, SLOT(imageReady(int)));
    connect(m_watcher, SIGNAL(finished()), this, SLOT(mappedFinished()));
  }

  ImageReader::~ImageReader() {
    writeSettings();
    // The watcher still holds the future of the last batch after it was delivered. Without this
    // test the images already handed to receivers would be deleted here.
    if (m_mappedRunning) {
      m_watcher->cancel();
      // cancel() only keeps further entries from starting; those in progress run on and use the
      // camera mutex, so they have to end before anything is torn down.
      m_watcher->waitForFinished();
      // A cancelled batch is not delivered; its images are nobody's.
      const QFuture<Outcome> batch = m_watcher->future();
      for (int i = 0; i < batch.resultCount(); i++) {
        Image *image = batch.resultAt(i).image;
        handOffTo(image);
        delete image;
      }
    }
    delete m_watcher;
    m_backlog.clear();
    m_mutex = nullptr;
    delete m_progress;
  }

  ProgressBar *ImageReader::progress() {
    return m_progress;
  }

  bool ImageReader::isReading() const {
    return m_mappedRunning || !m_backlog.isEmpty();
  }

  QList<QAction *> ImageReader::actions(int propertiesToDisplay) {
    QList<QAction *> results;
    // Each action is made on first request and reused afterwards. It takes its check mark from the
    // present setting and has the reader as parent.
    if (!m_safeFileOpenAct) {
      m_safeFileOpenAct = new QAction(tr("&Safe File Open"), this);
      m_safeFileOpenAct->setCheckable(true);
      m_safeFileOpenAct->setChecked(m_safeFileOpen);
      m_safeFileOpenAct->setWhatsThis(
          tr("This lowers the number of simulataneously open files drastically in order to stay "
             "under the operating system limit. Only use this if you are having trouble loading "
             "large numbers of images."));
      connect(m_safeFileOpenAct, SIGNAL(toggled(bool)), this, SLOT(setSafeFileOpen(bool)));
    }
    results << m_safeFileOpenAct;

    // The argument is a set of property bits: an action about fill or colour is offered only if
    // its bit is set, while the safe open action is always in the list.
    if (propertiesToDisplay & ImageDisplayProperties::ShowFill) {
      if (!m_openFilledAct) {
        m_openFilledAct = new QAction(tr("Default Images &Filled"), this);
        m_openFilledAct->setCheckable(true);
        m_openFilledAct->setChecked(m_openFilled);
        m_openFilledAct->setWhatsThis(
            tr("When this is enabled, images will be overlayed with a color."));
        connect(m_openFilledAct, SIGNAL(toggled(bool)), this, SLOT(setOpenFilled(bool)));
      }
      results << m_openFilledAct;
    }

    if (propertiesToDisplay & ImageDisplayProperties::Color) {
      if (!m_askAlphaAct) {
        m_askAlphaAct = new QAction(tr("Set Default &Transparency"), this);
        connect(m_askAlphaAct, SIGNAL(triggered(bool)), this, SLOT(askDefaultAlpha()));
      }
      results << m_askAlphaAct;
    }
    return results;
  }

  void ImageReader::askDefaultAlpha() {
    bool accepted = false;
    const int alpha = QInputDialog::getInt(
        nullptr, tr("Transparency Value"),
        tr("Set the default transparency value\nValues are 0 (invisible) to 255 (solid)"),
        m_defaultAlpha, 0, 255, 1, &accepted);
    if (accepted) {
      m_defaultAlpha = alpha;
    }
  }

  void ImageReader::widenProgress(int entries) {
    if (m_progress) {
      // The range grows while reading goes on: 10 files and then 5 more give a maximum of 15, and
      // the value already reached is kept.
      m_progress->setRange(0, m_progress->maximum() + entries);
    }
  }

  void ImageReader::read(PvlObject imagesObject) {
    for (int i = 0; i < imagesObject.objects(); i++) {
      // The stored type tells the two kinds of entry apart later: a string is a file name,
      // anything else is taken as a project's image object.
      m_backlog.append(QVariant::fromValue(imagesObject.object(i)));
    }
    widenProgress(imagesObject.objects());
    start();
  }

  void ImageReader::read(QStringList imageFileNames) {
    for (const QString &fileName : imageFileNames) {
      m_backlog.append(fileName);
    }
    widenProgress(imageFileNames.count());
    start();
  }

  void ImageReader::setOpenFilled(bool openFilled) {
    m_openFilled = openFilled;
    if (m_openFilledAct) {
      // This does not loop through toggled(), because setChecked() emits it only when the state
      // changes.
      m_openFilledAct->setChecked(openFilled);
    }
  }

  void ImageReader::setSafeFileOpen(bool safeFileOpen) {
    m_safeFileOpen = safeFileOpen;
    if (m_safeFileOpen && m_safeFileOpenAct) {
      m_safeFileOpenAct->setChecked(true);
    }
  }

  void ImageReader::imageReady(int) {
    if (m_progress) {
      // Failed entries count too, since the functor returns an outcome for each entry, with or
      // without an image.
      m_progress->setValue(m_progress->value() + 1);
    }
  }

  void ImageReader::mappedFinished() {
    const QFuture<Outcome> batch = m_watcher->future();
    QList<Image *> results;
    QStringList namesFailed;
    QStringList nameReasons;
    QList<PvlObject> objectsFailed;
    QStringList objectReasons;
    // Each outcome goes to one of three groups. Names and reasons, like objects and reasons, are
    // appended together, so equal indexes belong together in the signals.
    for (int i = 0; i < batch.resultCount(); i++) {
      const Outcome outcome = batch.resultAt(i);
      handOffTo(outcome.image);
      if (outcome.image) {
        results << outcome.image;
      }
      else if (outcome.fromProject) {
        objectsFailed << outcome.projectImage;
        objectReasons << outcome.reason;
      }
      else {
        namesFailed << outcome.fileName;
        nameReasons << outcome.reason;
      }
    }
    // Lowered before the signals, so that in a receiver isReading() depends on the backlog alone
    // and a call to read() can start a batch at once.
    m_mappedRunning = false;
    // Before the batch, so that a receiver that is told the reading is done knows why.
    if (!namesFailed.isEmpty()) emit imagesNotRead(namesFailed, nameReasons);
    if (!objectsFailed.isEmpty()) emit projectImagesNotRead(objectsFailed, objectReasons);
    // Emitted even when every entry failed, then with an empty list. The list is a temporary that
    // does not own its images, so they outlive it and are left to the receivers.
    emit imagesReady(ImageList(results));

    if (m_backlog.isEmpty()) {
      initProgress();
    }
    else {
      start();
    }
  }

  void ImageReader::initProgress() {
    if (m_progress) {
      m_progress->setVisible(false);
      m_progress->setRange(0, 0);
      m_progress->setValue(0);
    }
  }

  void ImageReader::start() {
    // Calls during a running batch only leave their entries in the backlog; mappedFinished() calls
    // again once the batch is done.
    if (m_backlog.isEmpty() || m_mappedRunning) {
      return;
    }
    if (m_progress) {
      m_progress->setVisible(true);
    }
    const int batchSize = m_safeFileOpen ? 20 : 400;
    // mid() stops at the end of the list, so a backlog of 950 entries is read as 400, 400 and 150,
    // or in steps of 20 with safe file open.
    const QList<QVariant> batch = m_backlog.mid(0, batchSize);
    m_backlog = m_backlog.mid(batch.count());

    // The functor gets copies of the settings, so a change made during a batch takes effect with
    // the next one. The calling thread is passed along as the future home of the images.
    m_watcher->setFuture(QtConcurrent::mapped(
        batch, VariantToImageFunctor(m_mutex, m_requireFootprints, QThread::currentThread(),
                                     m_openFilled, m_defaultAlpha)));
    // The watcher reports through this thread's event loop, so mappedFinished() cannot run before
    // the flag is set.
    m_mappedRunning = true;
  }

  QString ImageReader::settingsFileName() const {
    // The application name is part of the path, so each application keeps its own settings.
    return FileName("$HOME/.Tavi/" + QApplication::applicationName() + "/Image Reader.config")
        .expanded();
  }

  void ImageReader::readSettings() {
    QSettings settings(SettingsFile::checked(settingsFileName()), QSettings::NativeFormat);
    m_safeFileOpen = settings.value("safeFileOpen", m_safeFileOpen).toBool();
    m_openFilled = settings.value("openFilled", m_openFilled).toBool();
    m_defaultAlpha = settings.value("defaultAlpha", m_defaultAlpha).toInt();
  }

  void ImageReader::writeSettings() {
    QSettings settings(SettingsFile::checked(settingsFileName()), QSettings::NativeFormat);
    settings.setValue("safeFileOpen", m_safeFileOpen);
    settings.setValue("openFilled", m_openFilled);
    settings.setValue("defaultAlpha", m_defaultAlpha);
  }

  ImageReader::VariantToImageFunctor::VariantToImageFunctor(QMutex *cameraMutex,
                                                            bool requireFootprints,
                                                            QThread *targetThread,
                                                            bool openFilled, int defaultAlpha)
      : m_mutex(cameraMutex), m_targetThread(targetThread), m_defaultAlpha(defaultAlpha),
        m_openFilled(openFilled), m_requireFootprints(requireFootprints) {}

  // Runs on a pool thread. Exceptions derived from IException or std::exception end here as a
  // reason with a null image, so one bad file does not stop the rest of the batch.
  ImageReader::Outcome ImageReader::VariantToImageFunctor::operator()(const QVariant &imageData) {
    m_handOver.takeOver();
    Outcome outcome;
    outcome.fromProject = imageData.type() != QVariant::String;
    Image *result = nullptr;
    try {
      if (!outcome.fromProject) {
        // Recorded before the image is opened, so that a failure can still say which file it was.
        outcome.fileName = imageData.toString();
        result = new Image(FileName(outcome.fileName).expanded());
        ImageDisplayProperties *properties = result->displayProperties();
        properties->setShowFill(m_openFilled);
        QColor color = properties->getValue(ImageDisplayProperties::Color).value<QColor>();
        // Only the alpha of the image's own colour is replaced. The defaults apply to images
        // opened by name; a project's image takes its state from its object instead.
        color.setAlpha(m_defaultAlpha);
        properties->setColor(color);
      }
      else {
        outcome.projectImage = imageData.value<PvlObject>();
        const PvlObject &imageObject = outcome.projectImage;
        result = new Image(FileName(imageObject.findKeyword("FileName")[0]).expanded());
        result->fromPvl(imageObject);
      }

      try {
        result->initFootprint(m_mutex);
      }
      catch (IException &) {
        if (m_requireFootprints) {
          // Passes to the handlers of the outer try, which delete the image and keep the reason.
          // When footprints are not required, the image is delivered without one.
          throw;
        }
      }
      // A QObject can only be moved away by the thread it lives in, so this has to happen here. As
      // the last step of the try block, it leaves a failed image to be deleted in the thread that
      // made it.
      result->moveToThread(m_targetThread);
    }
    catch (IException &e) {
      e.print();
      outcome.reason = e.toString();
      delete result;
      result = nullptr;
    }
    catch (std::exception &e) {
      IException error(IException::UnclassifiedError, e.what(), TAVI_FILEINFO);
      error.print();
      outcome.reason = error.toString();
      delete result;
      result = nullptr;
    }
    outcome.image = result;
    // The image reaches the reader's thread through the future, inside Qt.
    handOffFrom(result);
    return outcome;
  }
}
