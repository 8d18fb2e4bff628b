#ifndef ProcessByTile_h
#define ProcessByTile_h

#include "ProcessByBrick.h"

namespace Tavi {
  /**
   * Hands the program fixed rectangular tiles of one band. The tiles at the
   * right and bottom edges keep their size and reach past the cube; the
   * part outside reads as Null and is not written. The tile size is set
   * anew for every run.
   */
  class ProcessByTile : public ProcessByBrick {
    public:
      ProcessByTile();
      ~ProcessByTile() override;

      using ProcessByBrick::StartProcess;

      void SetTileSize(int samples, int lines);

      void StartProcess(void funct(Buffer &in)) override;
      void StartProcess(void funct(Buffer &in, Buffer &out)) override;
      void StartProcess(void funct(std::vector<Buffer *> &in,
                                   std::vector<Buffer *> &out)) override;

      void EndProcess() override;
      void Finalize() override;

      template <typename Functor>
      void ProcessCube(const Functor &functor, bool threaded = true) {
        SetBrickSizesForProcessCube();
        ProcessByBrick::ProcessCube(functor, threaded);
      }

      template <typename Functor>
      void ProcessCubeInPlace(const Functor &functor, bool threaded = true) {
        SetBrickSizesForProcessCubeInPlace();
        ProcessByBrick::ProcessCubeInPlace(functor, threaded);
      }

    protected:
      void SetBrickSizesForProcessCube();
      void SetBrickSizesForProcessCubeInPlace();
      void SetBrickSizesForProcessCubes();

    private:
      void requireTileSize() const;

      bool p_tileSizeSet;
      int p_tileSamples;
      int p_tileLines;
  };
}

#endif
