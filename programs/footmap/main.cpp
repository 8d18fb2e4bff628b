// The footprint mosaic program: shows the footprints of the cubes, lists and
// project named on its command line.

#include "FootmapProgram.h"

int main(int argc, char **argv) {
  return Tavi::FootmapProgram::run(argc, argv);
}
