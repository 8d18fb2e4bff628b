#include "CnetDisplayProperties.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QReadWriteLock>
#include <QThread>
#include <QTimer>
#include <QtConcurrent>

#include "ControlNet.h"
#include "Cube.h"
#include "FileIdentity.h"
#include "IException.h"
#include "IString.h"
#include "ListLineReader.h"
#include "RegularFileInput.h"
#include "SerialNumber.h"
#include "ThreadHandOff.h"

namespace Tavi {
  namespace {
    //! How often a running composition reports how far it got, in milliseconds.
    const int ComposeStatusPeriod = 100;

    /*
     * The map's lock with the hand-overs the thread sanitizer cannot see in
     * Qt's lock: every holder takes over what the holders before it did and
     * hands its own over on release.
     */
    class ReadLocker {
      public:
        explicit ReadLocker(QReadWriteLock *lock) : m_lock(lock) {
          m_lock->lockForRead();
          handOffTo(m_lock);
        }
        ~ReadLocker() {
          handOffFrom(m_lock);
          m_lock->unlock();
        }

      private:
        QReadWriteLock *m_lock;
    };

    class WriteLocker {
      public:
        explicit WriteLocker(QReadWriteLock *lock) : m_lock(lock) {
          m_lock->lockForWrite();
          handOffTo(m_lock);
        }
        ~WriteLocker() {
          handOffFrom(m_lock);
          m_lock->unlock();
        }

      private:
        QReadWriteLock *m_lock;
    };
  }

  CnetDisplayProperties *CnetDisplayProperties::m_instance = nullptr;


  // The local static makes the first call safe from any thread.
  CnetDisplayProperties *CnetDisplayProperties::getInstance() {
    static CnetDisplayProperties *const instance = (m_instance = new CnetDisplayProperties);
    return instance;
  }


  // Timer and watcher are children, so that moving the instance to the
  // application's thread takes them along: a worker thread that asks first
  // has no event loop to run them.
  CnetDisplayProperties::CnetDisplayProperties()
      : QObject(nullptr), m_useFileNames(true), m_serialToFileName(new QMap<QString, QString>),
        m_composeWatcher(new QFutureWatcher<QMap<QString, QString>>(this)),
        m_composeStatusPoller(new QTimer(this)), m_composedCount(new std::atomic<int>(0)),
        m_composing(false), m_showFullPath(false), m_serialLock(new QReadWriteLock) {
    connect(m_composeStatusPoller, &QTimer::timeout, this,
            &CnetDisplayProperties::composeStatusUpdated);
    connect(m_composeWatcher, &QFutureWatcher<QMap<QString, QString>>::finished, this,
            &CnetDisplayProperties::serialNumbersComposed);

    QCoreApplication *application = QCoreApplication::instance();
    if (application && thread() != application->thread()) {
      moveToThread(application->thread());
    }
  }


  // Never reached during a run: the one instance lives until the process ends.
  CnetDisplayProperties::~CnetDisplayProperties() {
    delete m_serialToFileName;
    delete m_composedCount;
    delete m_serialLock;
  }


  bool CnetDisplayProperties::currentlyComposing() const {
    return m_composing;
  }


  QList<QString> CnetDisplayProperties::getCubeList(ControlNet *cnet) const {
    QList<QString> results;
    if (m_composing) {
      return results;
    }
    for (const QString &serialNumber : cnet->GetCubeSerials()) {
      const QString imageName = getImageName(serialNumber, true);
      if (imageName != serialNumber) {
        results.append(imageName);
      }
    }
    return results;
  }


  QString CnetDisplayProperties::getFileName(QString fileName, bool forceFullPaths) const {
    if (forceFullPaths || m_showFullPath) {
      return fileName;
    }
    return QFileInfo(fileName).fileName();
  }


  QString CnetDisplayProperties::getImageName(QString cubeSerialNumber,
                                              bool forceFullPaths) const {
    QString listedName;
    {
      ReadLocker locker(m_serialLock);
      if (m_useFileNames) {
        listedName = m_serialToFileName->value(cubeSerialNumber);
      }
    }
    if (listedName.isEmpty() || listedName.toLower() == "unknown") {
      return cubeSerialNumber;
    }
    return getFileName(listedName, forceFullPaths);
  }


  QString CnetDisplayProperties::getSerialNumber(QString imageId) {
    if (m_useFileNames) {
      ReadLocker locker(m_serialLock);
      for (auto entry = m_serialToFileName->constBegin();
           entry != m_serialToFileName->constEnd(); ++entry) {
        if (entry.value() == imageId) {
          return entry.key();
        }
      }
    }
    return imageId;
  }


  void CnetDisplayProperties::setCubeList(QString fileName) {
    QFile imageListFile(fileName);
    if (!imageListFile.exists()) {
      throw IException(IException::ProgrammerError,
                       "The file [" + fileName + "] does not exist.", TAVI_FILEINFO);
    }
    // A FIFO or a device is no cube list: opening one may block the GUI
    // thread, reading one may never end. The refusal says why.
    const RegularFileInput input(fileName);
    if (input.isSpecial()) {
      throw IException(IException(IException::IoError,
                                  FileIdentity::notRegularFileMessage(fileName, "cube list"),
                                  TAVI_FILEINFO),
                       IException::ProgrammerError, "The file [" + fileName + "] failed to open.",
                       TAVI_FILEINFO);
    }
    imageListFile.setFileName(input.checkedPath());
    if (!input.isOpen() || !imageListFile.open(QIODevice::ReadOnly)) {
      throw IException(IException::ProgrammerError,
                       "The file [" + fileName + "] failed to open.", TAVI_FILEINFO);
    }

    // One name a line, read whole as every reader of lists reads its lines.
    const QString text = fromEightBit(imageListFile.readAll());
    imageListFile.close();
    const QStringList imageFileNames = ListLineReader(ListLineReader::WholeLine).read(text);

    m_composing = true;
    handOffFrom(composeStartToken());
    m_composeWatcher->setFuture(QtConcurrent::run(
        this, &CnetDisplayProperties::composeSerialNumbers, imageFileNames));
    m_composeStatusPoller->start(ComposeStatusPeriod);
  }


  void CnetDisplayProperties::setFileNameUsage(bool preferFileNames) {
    m_useFileNames = preferFileNames;
  }


  void CnetDisplayProperties::setShowsFullPaths(bool fullPaths) {
    m_showFullPath = fullPaths;
  }


  bool CnetDisplayProperties::getShowsFullPaths() const {
    return m_showFullPath;
  }


  void CnetDisplayProperties::composeStatusUpdated() {
    emit composeProgressChanged(m_composedCount->load());
  }


  void CnetDisplayProperties::serialNumbersComposed() {
    handOffTo(composeEndToken());
    const QMap<QString, QString> composed = m_composeWatcher->future().result();
    {
      WriteLocker locker(m_serialLock);
      *m_serialToFileName = composed;
    }
    m_composing = false;
    m_composeStatusPoller->stop();

    emit composeProgressRangeChanged(0, 0);
    emit composeProgressChanged(0);
    emit compositionFinished();
  }


  // A listed line that names no readable cube, or one whose serial number
  // cannot be composed, is skipped: one bad line must not cost the others
  // their names, and no error may leave a pool thread.
  QMap<QString, QString> CnetDisplayProperties::composeSerialNumbers(QStringList fileNames) {
    handOffTo(composeStartToken());
    emit composeProgressRangeChanged(0, fileNames.size() - 1);
    m_composedCount->store(0);

    QMap<QString, QString> newSerialToFileName;
    for (const QString &fileName : fileNames) {
      try {
        Cube cube;
        cube.open(fileName, "r");
        newSerialToFileName[SerialNumber::Compose(fileName, false)] = fileName;
      }
      catch (...) {
      }
      m_composedCount->fetch_add(1);
    }

    handOffFrom(composeEndToken());
    return newSerialToFileName;
  }


  const void *CnetDisplayProperties::composeStartToken() const {
    return m_composedCount;
  }


  const void *CnetDisplayProperties::composeEndToken() const {
    return m_composeWatcher;
  }
}
