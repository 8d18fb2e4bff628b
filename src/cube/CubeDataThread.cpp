#include "CubeDataThread.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaType>
#include <QReadWriteLock>

#include "Brick.h"
#include "Cube.h"
#include "FileName.h"
#include "IException.h"
#include "SpecialPixel.h"
#include "IString.h"
#include "ThreadHandOff.h"
#include "UniversalGroundMap.h"

namespace Tavi {
  namespace {
    struct Extent {
      explicit Extent(const Brick &brick)
          : firstSample(brick.Sample(0)), lastSample(brick.Sample(brick.size() - 1)),
            firstLine(brick.Line(0)), lastLine(brick.Line(brick.size() - 1)),
            firstBand(brick.Band(0)), lastBand(brick.Band(brick.size() - 1)) {
      }

      bool operator==(const Extent &other) const {
        return firstSample == other.firstSample && lastSample == other.lastSample &&
               firstLine == other.firstLine && lastLine == other.lastLine &&
               firstBand == other.firstBand && lastBand == other.lastBand;
      }

      int firstSample, lastSample, firstLine, lastLine, firstBand, lastBand;
    };

    bool within(int value, int first, int last) {
      return value >= first && value <= last;
    }

    //! One bound on any axis inside the request is enough to count as overlapping.
    bool touches(const Extent &brick, const Extent &request) {
      return within(brick.firstSample, request.firstSample, request.lastSample) ||
             within(brick.lastSample, request.firstSample, request.lastSample) ||
             within(brick.firstLine, request.firstLine, request.lastLine) ||
             within(brick.lastLine, request.firstLine, request.lastLine) ||
             within(brick.firstBand, request.firstBand, request.lastBand) ||
             within(brick.lastBand, request.firstBand, request.lastBand);
    }

    //! The brick pointers travel in queued signals and slots.
    void registerBrickTypes() {
      static const bool registered = [] {
        qRegisterMetaType<Tavi::Brick *>("Tavi::Brick*");
        qRegisterMetaType<const Tavi::Brick *>("const Tavi::Brick*");
        qRegisterMetaType<Tavi::IException>("Tavi::IException");
        return true;
      }();
      (void)registered;
    }

    /**
     * Refuses, while the cube is still open, a reopen whose files cannot be
     * opened with the access (the label, and a data file of its own DNs, for
     * writing with "rw"; a DN file of another cube only for reading): the
     * reopen closes the cube first, and a file moved away or no longer
     * readable would leave it closed under the viewers that show it.
     */
    void refuseUnopenable(const Cube &cube, const QString &access) {
      const QStringList files = cube.fileNames();
      for (int i = 0; i < files.size(); i++) {
        const bool written = access == "rw" && (i == 0 || cube.storesDnData());
        // Only looked at: a file that is gone is not made again.
        QFile file(files[i]);
        if (!file.open((written ? QIODevice::ReadWrite : QIODevice::ReadOnly) |
                       QIODevice::ExistingOnly)) {
          throw IException(IException::IoError,
                           "Unable to open [" + files[i] + "] with " +
                               (written ? "read/write" : "read only") +
                               " access: " + file.errorString(),
                           TAVI_FILEINFO);
        }
      }
    }
  }

  CubeDataThread::CubeDataThread()
      : m_numChangeListeners(0), m_currentLocksWaiting(0), m_nextCubeId(1), m_stopping(0) {
    registerBrickTypes();
    // Qt orders the thread's end before wait() returns, out of the sanitizer's sight.
    connect(this, &QThread::finished, this, [this] { handOffFrom(this); }, Qt::DirectConnection);
    start();
    moveToThread(this);
  }

  CubeDataThread::~CubeDataThread() {
    exit(0);
    m_stopping = 1;
    wait();
    handOffTo(this);

    for (int i = m_managedData.size() - 1; i >= 0; i--) {
      // A viewer destroyed while its bricks were out never said it was done
      // with them: their locks are let go, readers and writer alike, since
      // destroying a lock that is held is undefined.
      QReadWriteLock *lock = m_managedData[i].first;
      while (!lock->tryLockForWrite()) {
        lock->unlock();
      }
      lock->unlock();
      delete lock;
      delete m_managedData[i].second;
    }
    for (const QPair<bool, Cube *> &entry : m_managedCubes) {
      if (entry.first) {
        delete entry.second;
      }
    }
  }

  int CubeDataThread::AddCube(const FileName &fileName, bool readWriteRequired) {
    std::unique_ptr<Cube> cube(new Cube);
    try {
      cube->open(fileName.expanded(), "rw");
    }
    catch (IException &) {
      if (readWriteRequired) {
        throw;
      }
      cube->open(fileName.expanded(), "r");
    }

    std::lock_guard<std::mutex> locker(m_managedCubesMutex);
    const int cubeId = m_nextCubeId++;
    m_managedCubes.insert(cubeId, qMakePair(true, cube.release()));
    return cubeId;
  }

  int CubeDataThread::AddCube(Cube *cube) {
    std::lock_guard<std::mutex> locker(m_managedCubesMutex);
    const int cubeId = m_nextCubeId++;
    m_managedCubes.insert(cubeId, qMakePair(false, cube));
    return cubeId;
  }

  void CubeDataThread::RemoveCube(int cubeId) {
    std::unique_lock<std::mutex> locker(m_managedCubesMutex);
    if (!m_managedCubes.contains(cubeId)) {
      locker.unlock();
      throw IException(IException::ProgrammerError,
                       "CubeDataThread::RemoveCube failed because cube ID [" + toString(cubeId) +
                           "] not found",
                       TAVI_FILEINFO);
    }
    if (m_managedDataSources.contains(cubeId)) {
      locker.unlock();
      throw IException(IException::ProgrammerError,
                       "CubeDataThread::RemoveCube failed cube ID [" + toString(cubeId) +
                           "] has requested Bricks",
                       TAVI_FILEINFO);
    }
    const QPair<bool, Cube *> entry = m_managedCubes.take(cubeId);
    if (entry.first) {
      delete entry.second;
    }
  }

  void CubeDataThread::AddChangeListener() {
    m_numChangeListeners.ref();
  }

  void CubeDataThread::RemoveChangeListener() {
    m_numChangeListeners.deref();
  }

  int CubeDataThread::BricksInMemory() {
    std::lock_guard<std::mutex> locker(m_managedCubesMutex);
    return m_managedData.size();
  }

  Cube *CubeDataThread::GetCube(int cubeId) {
    std::lock_guard<std::mutex> locker(m_managedCubesMutex);
    if (!m_managedCubes.contains(cubeId)) {
      throw IException(IException::ProgrammerError,
                       "Invalid Cube ID [" + toString(cubeId) + "]", TAVI_FILEINFO);
    }
    return m_managedCubes.value(cubeId).second;
  }

  UniversalGroundMap *CubeDataThread::GetUniversalGroundMap(int cubeId) {
    return new UniversalGroundMap(*GetCube(cubeId));
  }

  int CubeDataThread::FindCubeId(const Cube *cube) {
    std::lock_guard<std::mutex> locker(m_managedCubesMutex);
    for (auto it = m_managedCubes.constBegin(); it != m_managedCubes.constEnd(); ++it) {
      if (it.value().second == cube) {
        return it.key();
      }
    }
    throw IException(IException::ProgrammerError, "Cube does not exist in this CubeDataThread",
                     TAVI_FILEINFO);
  }

  void CubeDataThread::ReopenCube(int cubeId, const QString &access) {
    std::lock_guard<std::mutex> locker(m_managedCubesMutex);
    if (!m_managedCubes.contains(cubeId)) {
      throw IException(IException::ProgrammerError,
                       "Invalid Cube ID [" + toString(cubeId) + "]", TAVI_FILEINFO);
    }
    Cube *cube = m_managedCubes.value(cubeId).second;
    refuseUnopenable(*cube, access);
    const QString name = cube->fileName();
    const QString before = cube->isReadOnly() ? "r" : "rw";
    // The bands the cube serves, by the file's numbers: the failed open forgets them.
    QList<QString> bands;
    for (int band = 1; band <= cube->bandCount(); band++) {
      bands.append(toString(cube->physicalBand(band)));
    }
    try {
      cube->reopen(access);
    }
    catch (...) {
      // The failed open left the cube closed; the viewers go on reading it as before,
      // their band numbers naming the same bands.
      if (!cube->isOpen()) {
        try {
          cube->setVirtualBands(bands);
          cube->open(name, before);
        }
        catch (...) {
        }
      }
      throw;
    }
  }


  void CubeDataThread::ReadCube(int cubeId, int startSample, int startLine, int endSample,
                                int endLine, int band, void *caller) {
    checkCubeId(cubeId);
    GetCubeData(cubeId, startSample, startLine, endSample, endLine, band, caller, true);
  }

  void CubeDataThread::ReadWriteCube(int cubeId, int startSample, int startLine, int endSample,
                                     int endLine, int band, void *caller) {
    checkCubeId(cubeId);
    GetCubeData(cubeId, startSample, startLine, endSample, endLine, band, caller, false);
  }

  void CubeDataThread::DoneWithData(int cubeId, const Brick *data) {
    handOffTo(data);
    bool exact = false;
    int index = OverlapIndex(data, cubeId, 0, exact);
    if (index < 0) {
      return;
    }

    int instance = 1;
    bool written = false;
    while (index >= 0) {
      if (!exact) {
        index = OverlapIndex(data, cubeId, instance++, exact);
        continue;
      }

      QReadWriteLock *lock = m_managedData[index].first;
      if (lock->tryLockForRead()) {
        lock->unlock();
        if (written) {
          throw IException(IException::ProgrammerError, "Overlapping data had write locks",
                           TAVI_FILEINFO);
        }
        // The caller's read lock goes; a brick nobody holds any more goes too.
        lock->unlock();
        if (lock->tryLockForWrite()) {
          lock->unlock();
          FreeBrick(index);
        }
        return;
      }

      if (written) {
        throw IException(IException::ProgrammerError, "Overlapping data had write locks",
                         TAVI_FILEINFO);
      }
      IException refusal;
      bool refused = false;
      {
        std::lock_guard<std::mutex> locker(m_managedCubesMutex);
        Brick copy(*m_managedData[index].second);
        try {
          m_managedCubes.value(m_managedDataSources[index]).second->write(copy);
        }
        catch (IException &e) {
          refusal = e;
          refused = true;
        }
      }
      lock->unlock();
      // An edit the cube refuses (read-only, a full disk) is lost, and its
      // brick goes with it: held, every later request over the band would
      // wait for it for ever; kept, a later read would show the edit.
      if (refused) {
        FreeBrick(index);
        throw refusal;
      }

      const int listeners = m_numChangeListeners;
      if (listeners > 0) {
        for (int l = 0; l < listeners; l++) {
          AcquireLock(lock, true);
        }
        handOffFrom(m_managedData[index].second);
        emit BrickChanged(m_managedDataSources[index], m_managedData[index].second);
      }
      else if (FreeBrick(index)) {
        return;
      }

      index = OverlapIndex(data, cubeId, instance++, exact);
      written = true;
    }
  }

  // A queued request that fails must not take the event loop, and with it the
  // program, down: its error is reported and the thread serves the next one.
  bool CubeDataThread::event(QEvent *event) {
    try {
      return QThread::event(event);
    }
    catch (IException &e) {
      e.print();
      return true;
    }
  }

  void CubeDataThread::checkCubeId(int cubeId) {
    std::lock_guard<std::mutex> locker(m_managedCubesMutex);
    if (!m_managedCubes.contains(cubeId)) {
      throw IException(IException::ProgrammerError,
                       "cube ID [" + toString(cubeId) + "] is not a valid cube ID",
                       TAVI_FILEINFO);
    }
  }

  void CubeDataThread::GetCubeData(int cubeId, int startSample, int startLine, int endSample,
                                   int endLine, int band, void *caller, bool sharedLock) {
    std::unique_ptr<Brick> request;
    {
      std::lock_guard<std::mutex> locker(m_managedCubesMutex);
      // A cube removed since the request was checked has nothing to answer with.
      if (!m_managedCubes.contains(cubeId)) {
        return;
      }
      const Cube *cube = m_managedCubes.value(cubeId).second;
      request.reset(new Brick(cube->sampleCount(), cube->lineCount(), cube->bandCount(),
                              endSample - startSample + 1, endLine - startLine + 1, 1,
                              cube->pixelType(), false));
      request->SetBasePosition(startSample, startLine, band);
    }

    bool exact = false;
    int instance = 0;
    int chosen = -1;
    int index = OverlapIndex(request.get(), cubeId, instance, exact);
    while (index >= 0 && !m_stopping) {
      QReadWriteLock *lock = m_managedData[index].first;
      if (sharedLock) {
        // Waits only for a writer to finish; the exact brick's lock is kept.
        AcquireLock(lock, true);
        if (m_stopping) {
          break;
        }
        if (exact && chosen < 0) {
          chosen = index;
        }
        else {
          lock->unlock();
        }
        instance++;
      }
      else {
        AcquireLock(lock, false);
        if (m_stopping) {
          break;
        }
        lock->unlock();
        exact = false;
        if (!FreeBrick(index)) {
          instance++;
        }
      }
      index = OverlapIndex(request.get(), cubeId, instance, exact);
    }

    if (m_stopping) {
      return;
    }

    Brick *answer = nullptr;
    // A read whose pixels cannot all be read (a file cut short, a data file
    // gone) still answers, with Null where nothing was read, so that the
    // viewer finishes its picture; ReadFailed then gives it the error. A
    // write request gets no such brick: it would write the Nulls back.
    bool readFailed = false;
    IException failure;
    if (chosen < 0) {
      std::lock_guard<std::mutex> locker(m_managedCubesMutex);
      try {
        m_managedCubes.value(cubeId).second->read(*request);
      }
      catch (IException &e) {
        if (!sharedLock) {
          throw;
        }
        for (int i = 0; i < request->size(); i++) {
          (*request)[i] = Null;
        }
        readFailed = true;
        failure = e;
      }
      QReadWriteLock *lock = new QReadWriteLock;
      if (sharedLock) {
        lock->lockForRead();
      }
      else {
        lock->lockForWrite();
      }
      answer = request.release();
      m_managedData.append(qMakePair(lock, answer));
      m_managedDataSources.append(cubeId);
    }
    else {
      answer = m_managedData[chosen].second;
    }

    handOffFrom(answer);
    if (sharedLock) {
      emit ReadReady(caller, cubeId, answer);
      if (readFailed) {
        emit ReadFailed(caller, cubeId, failure);
      }
    }
    else {
      emit ReadWriteReady(caller, cubeId, answer);
    }
  }

  int CubeDataThread::OverlapIndex(const Brick *overlapping, int cubeId, int instanceNum,
                                   bool &exact) {
    exact = false;
    const Extent request(*overlapping);
    for (int i = 0; i < m_managedData.size(); i++) {
      if (m_managedDataSources[i] != cubeId) {
        continue;
      }
      const Extent brick(*m_managedData[i].second);
      exact = brick == request;
      if (touches(brick, request)) {
        if (instanceNum == 0) {
          return i;
        }
        instanceNum--;
      }
    }
    exact = false;
    return -1;
  }

  bool CubeDataThread::FreeBrick(int brickIndex) {
    QReadWriteLock *lock = m_managedData[brickIndex].first;
    if (!lock->tryLockForWrite()) {
      throw IException(IException::ProgrammerError,
                       "CubeDataThread::FreeBrick called on a locked brick", TAVI_FILEINFO);
    }
    lock->unlock();

    std::lock_guard<std::mutex> locker(m_managedCubesMutex);
    // A wait in progress holds indexes into the brick list; freeing would shift them.
    if (m_currentLocksWaiting != 0) {
      return false;
    }
    deleteBrick(brickIndex);

    // Bricks are not kept beyond their users.
    for (int i = 0; i < m_managedData.size();) {
      QReadWriteLock *candidate = m_managedData[i].first;
      if (candidate->tryLockForWrite()) {
        candidate->unlock();
        deleteBrick(i);
      }
      else {
        i++;
      }
    }
    return true;
  }

  void CubeDataThread::deleteBrick(int brickIndex) {
    delete m_managedData[brickIndex].first;
    delete m_managedData[brickIndex].second;
    m_managedData.removeAt(brickIndex);
    m_managedDataSources.removeAt(brickIndex);
  }

  void CubeDataThread::AcquireLock(QReadWriteLock *lock, bool readLock) {
    while (!(readLock ? lock->tryLockForRead() : lock->tryLockForWrite())) {
      QThread::yieldCurrentThread();
      m_currentLocksWaiting++;
      QCoreApplication::sendPostedEvents(this);
      m_currentLocksWaiting--;
      if (m_stopping) {
        return;
      }
    }
  }
}
