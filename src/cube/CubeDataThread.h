#ifndef CubeDataThread_h
#define CubeDataThread_h

#include <QAtomicInt>
#include <QMetaType>
#include <QList>
#include <QMap>
#include <QPair>
#include <QThread>

#include <mutex>

#include "Brick.h"
#include "IException.h"

class QReadWriteLock;

namespace Tavi {
  class Cube;
  class FileName;
  class UniversalGroundMap;

  /**
   * The worker thread that reads and writes pixel data for the cube viewers.
   * Viewers register cubes, then ask by signal for single-band rectangles
   * (bricks); the thread reads them into memory, lets several readers share
   * one brick, gives a writer a brick of its own freshly read from the cube,
   * writes it back when the writer is done and tells the interested viewers.
   * Every brick handed out is guarded by a read-write lock that the thread
   * only ever tries, so that it keeps serving the "done" notices that release
   * them while it waits. Bricks travel in queued signals, which Qt orders
   * where the thread sanitizer cannot see: the thread hands each brick over
   * with handOffFrom(brick) before it signals and takes it back with
   * handOffTo(brick) when it is done with, so that a viewer that does the same
   * on its side is checked like any other code (ThreadHandOff.h). Its end is
   * handed to the destructor the same way.
   *
   * Locks: m_managedCubesMutex guards the cube table, the brick ledger's
   * shape and every use of a managed cube by the thread (reads, writes, a
   * reopen); the bricks' read-write locks guard their pixels. Locks still
   * held when the thread is destroyed (their viewers went first) are let go
   * before they are destroyed.
   */
  class CubeDataThread : public QThread {
      Q_OBJECT

    public:
      CubeDataThread();
      ~CubeDataThread() override;

      int AddCube(const FileName &fileName, bool readWriteRequired = false);
      int AddCube(Cube *cube);
      void RemoveCube(int cubeId);

      void AddChangeListener();
      void RemoveChangeListener();

      int BricksInMemory();
      Cube *GetCube(int cubeId);
      //! A new ground map of the cube (its camera, else its projection), owned by the caller.
      UniversalGroundMap *GetUniversalGroundMap(int cubeId);
      int FindCubeId(const Cube *cube);
      /**
       * Reopens a cube of the thread with the access ("r" or "rw") under the
       * lock that its reads and writes take, so that no request meets the
       * cube closed or half open. A reopen whose files cannot be opened so
       * is refused while the cube is still open; a cube whose open fails
       * otherwise is opened again as it was. The error passes on.
       */
      void ReopenCube(int cubeId, const QString &access);

    public slots:
      virtual void ReadCube(int cubeId, int startSample, int startLine, int endSample,
                            int endLine, int band, void *caller);
      void ReadWriteCube(int cubeId, int startSample, int startLine, int endSample, int endLine,
                         int band, void *caller);
      virtual void DoneWithData(int cubeId, const Tavi::Brick *data);

    signals:
      void ReadReady(void *requester, int cubeId, const Tavi::Brick *data);
      void ReadWriteReady(void *requester, int cubeId, Tavi::Brick *data);
      void BrickChanged(int cubeId, const Tavi::Brick *data);
      /**
       * Follows the ReadReady of a read request whose pixels could not all
       * be read: its brick holds Null where reading failed, and this is the
       * error. A write request that fails gets no answer.
       */
      void ReadFailed(void *requester, int cubeId, const Tavi::IException &error);

    protected:
      bool event(QEvent *event) override;

    private:
      CubeDataThread(const CubeDataThread &) = delete;
      CubeDataThread &operator=(const CubeDataThread &) = delete;

      void checkCubeId(int cubeId);
      void GetCubeData(int cubeId, int startSample, int startLine, int endSample, int endLine,
                       int band, void *caller, bool sharedLock);
      int OverlapIndex(const Brick *overlapping, int cubeId, int instanceNum, bool &exact);
      bool FreeBrick(int brickIndex);
      void deleteBrick(int brickIndex);
      void AcquireLock(QReadWriteLock *lock, bool readLock);

      //! Each cube id with whether the thread owns (opened) the cube.
      QMap<int, QPair<bool, Cube *>> m_managedCubes;
      std::mutex m_managedCubesMutex;
      QList<QPair<QReadWriteLock *, Brick *>> m_managedData;
      QList<int> m_managedDataSources;
      QAtomicInt m_numChangeListeners;
      int m_currentLocksWaiting;
      int m_nextCubeId;
      QAtomicInt m_stopping;
  };
}

// Brick pointers travel in queued signals between the data thread and its viewers.
Q_DECLARE_METATYPE(Tavi::Brick *)
Q_DECLARE_METATYPE(const Tavi::Brick *)
// As does the error of a read that failed.
Q_DECLARE_METATYPE(Tavi::IException)

#endif
