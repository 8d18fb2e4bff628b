#ifndef CubeManager_h
#define CubeManager_h

#include <QMap>
#include <QQueue>
#include <QString>

namespace Tavi {
  class Cube;

  /**
   * A cache of cubes opened read-only, keyed by file name and input
   * attributes, for code that visits many cubes again and again (shape
   * models, network checks, point reports). It keeps at most a limit of them
   * open and closes the least recently requested one when a request would
   * exceed it, so such code neither reopens files needlessly nor runs out of
   * file handles. The shared instance is emptied after every program run.
   */
  class CubeManager {
    public:
      CubeManager();
      ~CubeManager();

      CubeManager(const CubeManager &) = delete;
      CubeManager &operator=(const CubeManager &) = delete;

      //! The process-wide manager, made on first use.
      static CubeManager &instance();

      //! The cached cube for the name (attributes included); the manager keeps it.
      Cube *OpenCube(const QString &cubeFileName);
      void CleanCubes(const QString &cubeFileName);
      void CleanCubes();

      //! Never above the ceiling read from the system, never below one.
      void SetNumOpenCubes(unsigned int numCubes);
      unsigned int NumOpenCubes() const { return m_maxOpenFiles; }

    private:
      static QString keyOf(const QString &cubeFileName);

      QMap<QString, Cube *> m_cubes;
      QQueue<QString> m_opened;
      unsigned int m_maxOpenFiles;
      unsigned int m_maximumCeiling;
  };
}

#endif
