// The control point editor: edits the points of a control network on the cubes of a cube list.

#include "PteditProgram.h"

int main(int argc, char **argv) {
  return Tavi::PteditProgram::run(argc, argv);
}
