// The cube viewer: shows the cubes named on its command line.

#include "CubeViewerProgram.h"

int main(int argc, char **argv) {
  return Tavi::CubeViewerProgram::run(argc, argv);
}
