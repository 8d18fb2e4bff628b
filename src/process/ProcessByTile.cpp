/*
 * Runs a program over one-band tiles whose size the caller sets, using the ProcessByBrick loop for
 * the traversal. SetTileSize stores the size and raises a flag, which the size setters demand
 * before they pass the size on. EndProcess and Finalize lower the flag again, so a forgotten
 * SetTileSize on the next run throws instead of reusing the old tile.
 */
#include "ProcessByTile.h"

#include "Cube.h"
#include "IException.h"

namespace Tavi {
  namespace {
    void failProgrammer(const QString &message, const char *file, int line) {
      throw IException(IException::ProgrammerError, message, file, line);
    }
  }


  ProcessByTile::ProcessByTile() : p_tileSizeSet(false), p_tileSamples(0), p_tileLines(0) {
  }


  ProcessByTile::~ProcessByTile() = default;


  void ProcessByTile::SetTileSize(int samples, int lines) {
    p_tileSamples = samples;
    p_tileLines = lines;
    p_tileSizeSet = true;
  }


  void ProcessByTile::StartProcess(void funct(Buffer &in)) {
    SetBrickSizesForProcessCubeInPlace();
    ProcessByBrick::StartProcess(funct);
  }


  void ProcessByTile::StartProcess(void funct(Buffer &in, Buffer &out)) {
    SetBrickSizesForProcessCube();
    ProcessByBrick::StartProcess(funct);
  }


  void ProcessByTile::StartProcess(void funct(std::vector<Buffer *> &in,
                                              std::vector<Buffer *> &out)) {
    SetBrickSizesForProcessCubes();
    ProcessByBrick::StartProcess(funct);
  }


  // Only the flag is reset; the old numbers stay stored, but requireTileSize keeps them from being
  // used.
  void ProcessByTile::EndProcess() {
    p_tileSizeSet = false;
    ProcessByBrick::EndProcess();
  }


  void ProcessByTile::Finalize() {
    p_tileSizeSet = false;
    ProcessByBrick::Finalize();
  }


  void ProcessByTile::SetBrickSizesForProcessCube() {
    if (InputCubes.empty()) {
      failProgrammer("You must specify exactly one input cube", TAVI_FILEINFO);
    }
    if (OutputCubes.empty()) {
      failProgrammer("You must specify exactly one output cube", TAVI_FILEINFO);
    }
    // One brick size serves both cubes, so the tiles line up only when lines, samples and bands
    // all agree.
    requireSameDimensions(*InputCubes[0], *OutputCubes[0], SameLines | SameSamples | SameBands);
    requireTileSize();
    SetBrickSize(p_tileSamples, p_tileLines, 1);
  }


  void ProcessByTile::SetBrickSizesForProcessCubeInPlace() {
    if (InputCubes.size() != 1) {
      failProgrammer("You must specify exactly one input cube", TAVI_FILEINFO);
    }
    requireTileSize();
    SetBrickSize(p_tileSamples, p_tileLines, 1);
  }


  void ProcessByTile::SetBrickSizesForProcessCubes() {
    // This check must come first: without inputs, the line that picks the reference cube below
    // reads OutputCubes[0], which has to exist.
    requireSomeCube();
    requireTileSize();
    // Only band counts are compared here, against the first input or, without inputs, the first
    // output.
    requireOutputsLike(InputCubes.empty() ? *OutputCubes[0] : *InputCubes[0], SameBands);
    SetBrickSize(p_tileSamples, p_tileLines, 1);
  }


  void ProcessByTile::requireTileSize() const {
    if (!p_tileSizeSet) {
      failProgrammer("Use the SetTileSize method to set the tile size", TAVI_FILEINFO);
    }
  }
}
