// The project workbench: a project's cubes, networks and views in one window.

#include "WorkbenchProgram.h"

int main(int argc, char **argv) {
  return Tavi::WorkbenchProgram::run(argc, argv);
}
