#ifndef CnetDisplayProperties_h
#define CnetDisplayProperties_h

#include <atomic>

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

template <typename T> class QFutureWatcher;
class QReadWriteLock;
class QTimer;

namespace Tavi {
  class ControlNet;

  /**
   * The process's one map from cube serial numbers to the image file names
   * of a cube list, so that the network editor can show file names where a
   * network names images by serial number only, and turn a shown name back
   * into its serial number. Two switches say whether file names are used
   * at all and whether whole paths are shown.
   *
   * Threads: the instance is made once, safely from any thread, and lives
   * on the application's (GUI) thread together with its timer and watcher,
   * whichever thread asked first; setCubeList is called on the GUI thread.
   * A composition runs on one pool thread and touches only the list it was
   * given, its own new map and the atomic count of handled cubes; the
   * watcher brings its end to the GUI thread, which installs the map under
   * the write lock. A newer composition replaces the watcher's future, so
   * an older one's end is never delivered and its map never installed.
   * Lookups may come from any thread and read the map under the read lock;
   * the two switches are atomic flags set from the GUI thread. The lock is
   * Qt's, which the thread sanitizer cannot see, so every holder tells it
   * of the hand-over (ThreadHandOff.h).
   */
  class CnetDisplayProperties : public QObject {
      Q_OBJECT

    public:
      static CnetDisplayProperties *getInstance();

      bool currentlyComposing() const;
      //! The listed names (whole paths) of the network's images that the map knows.
      QList<QString> getCubeList(ControlNet *cnet) const;
      QString getFileName(QString fileName, bool forceFullPaths = false) const;
      QString getImageName(QString cubeSerialNumber, bool forceFullPaths = false) const;
      QString getSerialNumber(QString imageId);

      //! Reads a cube list (a file name a line) and composes its serial numbers in a worker.
      void setCubeList(QString fileName);
      void setFileNameUsage(bool preferFileNames);
      void setShowsFullPaths(bool fullPaths);
      bool getShowsFullPaths() const;

    signals:
      void composeProgressChanged(int value);
      void composeProgressRangeChanged(int min, int max);
      void compositionFinished();

    private slots:
      void composeStatusUpdated();
      void serialNumbersComposed();

    private:
      CnetDisplayProperties();
      ~CnetDisplayProperties() override;
      CnetDisplayProperties(const CnetDisplayProperties &) = delete;
      CnetDisplayProperties &operator=(const CnetDisplayProperties &) = delete;

      QMap<QString, QString> composeSerialNumbers(QStringList fileNames);
      const void *composeStartToken() const;
      const void *composeEndToken() const;

      std::atomic<bool> m_useFileNames;
      QMap<QString, QString> *m_serialToFileName;
      QFutureWatcher<QMap<QString, QString>> *m_composeWatcher;
      QTimer *m_composeStatusPoller;
      std::atomic<int> *m_composedCount;
      bool m_composing;
      std::atomic<bool> m_showFullPath;
      QReadWriteLock *m_serialLock;

      static CnetDisplayProperties *m_instance;
  };
}

#endif
