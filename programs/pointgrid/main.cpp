// The control network table editor: shows and edits a control network in tables and trees.

#include "PointgridProgram.h"

int main(int argc, char **argv) {
  return Tavi::PointgridProgram::run(argc, argv);
}
